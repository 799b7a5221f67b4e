#!/usr/bin/env bash
# The release made and every wheel installed and run: release/make.sh (the
# sdist and the wheels into dist/), release/check.sh (each Linux wheel into a
# fresh venv of its interpreter, refusals, the README's examples and the
# suite against the installed module) and release/checkWine.sh (the Windows
# wheels in their interpreters under Wine).  The modules are those that the
# earlier steps built and tested, in their build folders (build/,
# build-py38/ ... build-py313/, build-win32/, build-win64/, build-win32-py314/,
# build-win64-py314/), brought up to date by cmake --build; the shims and the
# Wine prefixes are theirs too.  Where ../shared is absent (a user's clone),
# the wheels of its interpreters are left out, said by name.
set -euo pipefail
cd "$(dirname "$0")/../.."

begun=$SECONDS
bash release/make.sh
made=$SECONDS
status=0
bash release/check.sh || status=1
checked=$SECONDS
bash release/checkWine.sh || status=1
echo "release: made in $((made - begun)) s, the Linux wheels checked in $((checked - made)) s," \
     "the Windows ones in $((SECONDS - checked)) s"
exit "$status"
