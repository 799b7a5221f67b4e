#!/usr/bin/env bash
# pip as a user with a package index runs it, with build isolation, on 2.7,
# 3.8, 3.11, 3.13 and the newest Python 3 that the module supports: a
# wheelhouse of Debian's own wheels of setuptools, wheel and pip stands in
# for the index (tests/install/wheelhouse.sh, through a private apt
# configuration, cached in ~/.cache/calculosVarios/wheelhouse), and each
# interpreter's build folder (build-pip-py27, build-pip-py38, ...) runs the
# install tests that use pip with it: pip install from a clean copy and from
# an sdist, pip wheel (the interpreter's tags) and the wheel installed, each
# imported as the CMake build's module; and setup.py's refusals.  A version
# that pyenv lacks is taken from ../shared/python3 (unpacked into the cache,
# pip put in with ensurepip), else skipped by name.  CALCULOSVARIOS_CI_JOBS
# (default 4) is the -j of the build and of ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios"
wheelhouse="$cache/wheelhouse"
bash tests/install/wheelhouse.sh "$wheelhouse"
if command -v pyenv >/dev/null; then
    pyenv_root=$(pyenv root)
else
    pyenv_root=${PYENV_ROOT:-$HOME/.pyenv}
fi
# The newest Python 3 that configure takes.
newest=$(sed -n 's/.*minor LESS [0-9]* OR minor GREATER \([0-9]*\).*/\1/p' cmake/FindPython3x.cmake)

# find_python VERSION: sets python to an interpreter of that version with its
# headers and pip (empty when there is none).
find_python() {
    local version=$1 candidate name
    python=""
    candidate=$(ls -d "$pyenv_root"/versions/"$version".*/bin/python"${version%%.*}" 2>/dev/null |
                sort -V | tail -n 1 || true)
    if [[ -z "$candidate" && -f "../shared/python3/python$version-x86_64.tar.xz" ]]; then
        name="python$version-x86_64"
        mkdir -p "$cache/pip-py3"
        if [[ ! -x "$cache/pip-py3/$name/bin/python$version" ]]; then
            tar -xJf "../shared/python3/$name.tar.xz" -C "$cache/pip-py3"
        fi
        candidate="$cache/pip-py3/$name/bin/python$version"
        "$candidate" -m pip --version >/dev/null 2>&1 ||
            "$candidate" -m ensurepip >/dev/null 2>&1 || candidate=""
    fi
    if [[ -n "$candidate" ]] && "$candidate" -c 'import os, sysconfig
assert os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h"))' 2>/dev/null &&
        "$candidate" -m pip --version >/dev/null 2>&1; then
        python=$candidate
    fi
}

status=0
ran=()
skipped=()
versions=(2.7 3.8 3.11 3.13)
[[ " ${versions[*]} " == *" 3.$newest "* ]] || versions+=("3.$newest")
for version in "${versions[@]}"; do
    find_python "$version"
    if [[ -z "$python" ]]; then
        echo "pip: $version skipped: no Python $version with its headers and pip in $pyenv_root/versions or ../shared/python3"
        skipped+=("$version")
        continue
    fi
    build="build-pip-py${version/./}"
    begun=$SECONDS
    echo "== pip: $("$python" -c 'import sys; print(sys.version.split()[0])') ($python) in $build"
    mkdir -p "$build"
    log="$build/build.log"
    if ! { cmake -S . -B "$build" "-DPython${version%%.*}_EXECUTABLE=$python" \
                 "-DCALCULOSVARIOS_WHEELHOUSE=$wheelhouse" &&
           cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
        cat "$log"
        echo "pip: FAIL ($version): the build failed"
        status=1
        continue
    fi
    ctest --test-dir "$build" --output-on-failure -j "$jobs" \
          -R '^install\.(pip|buildInPlace|setupRefusals)$' || status=1
    echo "pip: $version done in $((SECONDS - begun)) s"
    ran+=("$version")
done
echo "pip: ran ${ran[*]:-none}; skipped ${skipped[*]:-none}"
exit "$status"
