#!/usr/bin/env bash
# The README's test command again with Debian's own python3 (/usr/bin/python3,
# libpython linked into its executable, modules under local/lib/python3.Y/
# dist-packages), in build-debian-python3; python3-dev is installed first
# where its headers are missing.  Then the README's pip route on that
# interpreter: a venv (PEP 668 refuses pip into the system's own python3), the
# module installed into it and imported from it.  On a system without
# /usr/bin/python3 the step is skipped.  Any compiler warning fails the step,
# as does any failed test.  CALCULOSVARIOS_CI_JOBS (default 4) is the -j of
# the build and of ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/buildModule.sh

python=/usr/bin/python3
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
if [[ ! -x "$python" ]]; then
    echo "debian-python3: skipped: there is no $python"
    exit 0
fi

has_headers() {
    "$python" -c 'import os, sys, sysconfig
sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")))'
}
# The venv route needs the venv module with its ensurepip (Debian splits
# both out into python3-venv).
has_venv() {
    "$python" -c 'import ensurepip, venv' 2>/dev/null
}
missing=()
has_headers || missing+=(python3-dev)
has_venv || missing+=(python3-venv)
if (( ${#missing[@]} > 0 )); then
    echo "debian-python3: installing ${missing[*]}"
    sudo=()
    (( EUID == 0 )) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

build=build-debian-python3
begun=$SECONDS
echo "== debian-python3: $("$python" -c 'import sys; print(sys.version.split()[0])') ($python) in $build"
status=0
build_module debian-python3 "$build" -DPython3_EXECUTABLE="$python" || status=$?
(( status != 1 )) || exit 1
(( status == 0 )) || status=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1

# pip into a fresh venv, from a copy of the sources (the clone stays clean),
# with no index: where the project has a wheelhouse of Debian's wheels
# (tests/install/wheelhouse.sh), pip's build isolation takes setuptools and
# wheel from it, as from an index; else the venv's own setuptools builds.
pip_sources=(--no-index)
if [[ -f tests/install/wheelhouse.sh ]]; then
    wheelhouse="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios/wheelhouse"
    bash tests/install/wheelhouse.sh "$wheelhouse"
    if "$python" -c 'import sys; sys.exit(sys.version_info < (3, 12))'; then
        pip_sources+=(--find-links "$wheelhouse/py312")
    else
        pip_sources+=(--find-links "$wheelhouse/py38")
    fi
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$scratch" --one-top-level=src
"$python" -m venv "$scratch/venv"
if "$scratch/venv/bin/pip" install "${pip_sources[@]}" --disable-pip-version-check "$scratch/src" \
        >"$build/pip.log" 2>&1 &&
   (cd "$scratch" && venv/bin/python -c 'import sys, calculosVarios
assert calculosVarios.__file__.startswith(sys.prefix), calculosVarios.__file__
print("debian-python3: the venv imports " + calculosVarios.__file__)'); then
    :
else
    cat "$build/pip.log"
    echo "debian-python3: FAIL: pip install into a venv"
    status=1
fi
echo "debian-python3: done in $((SECONDS - begun)) s"
exit "$status"
