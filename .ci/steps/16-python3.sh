#!/usr/bin/env bash
# The README's test command again with each Python 3.8 to 3.13 that this
# machine has named (-DPython3_EXECUTABLE), each in a build folder of its own
# (build-py38 ... build-py313).  A version is taken from pyenv's versions
# (the newest patch release of it), else from a python3.X on PATH that runs;
# it must have its headers.  A version found nowhere so is reported as
# skipped, with what was found without headers.  Any compiler warning fails
# the step, as does any failed test.  CALCULOSVARIOS_CI_JOBS (default 4) is
# the -j of the build and of ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/buildModule.sh

jobs=${CALCULOSVARIOS_CI_JOBS:-4}
if command -v pyenv >/dev/null; then
    pyenv_root=$(pyenv root)
else
    pyenv_root=${PYENV_ROOT:-$HOME/.pyenv}
fi

# find_python MINOR: sets python to a Python 3.MINOR that runs and has its
# headers (empty when there is none), and headless to those found without.
find_python() {
    local minor=$1 candidate answer
    local candidates=()
    python=""
    headless=()
    mapfile -t candidates < <(ls -d "$pyenv_root"/versions/3."$minor".*/bin/python3 2>/dev/null |
                              sort -V -r)
    candidate=$(command -v "python3.$minor" || true)
    [[ -z "$candidate" ]] || candidates+=("$candidate")
    for candidate in "${candidates[@]}"; do
        # A pyenv shim is on PATH but fails unless its version is selected.
        answer=$("$candidate" -c 'import os, sys, sysconfig
print("%d.%d %d" % (sys.version_info[0], sys.version_info[1],
      os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h"))))' 2>/dev/null) ||
            continue
        if [[ "$answer" == "3.$minor 1" ]]; then
            python=$candidate
            return 0
        fi
        [[ "$answer" != "3.$minor 0" ]] || headless+=("$candidate")
    done
    return 0
}

status=0
ran=()
skipped=()
for minor in 8 9 10 11 12 13; do
    find_python "$minor"
    if [[ -z "$python" ]]; then
        why="no Python 3.$minor with its headers here (looked in $pyenv_root/versions and for python3.$minor on PATH"
        (( ${#headless[@]} == 0 )) || why+="; without headers: ${headless[*]}"
        echo "python3: 3.$minor skipped: $why)"
        skipped+=("3.$minor")
        continue
    fi
    build="build-py3$minor"
    begun=$SECONDS
    echo "== python3: $("$python" -c 'import sys; print(sys.version.split()[0])') ($python) in $build"
    built=0
    build_module "python3 (3.$minor)" "$build" -DPython3_EXECUTABLE="$python" || built=$?
    if (( built != 0 )); then
        status=1
        (( built == 2 )) || continue
    fi
    ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1
    echo "python3: 3.$minor done in $((SECONDS - begun)) s"
    ran+=("3.$minor")
done
echo "python3: ran ${ran[*]:-none}; skipped ${skipped[*]:-none}"
exit "$status"
