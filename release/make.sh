#!/usr/bin/env bash
# Makes the release into dist/ (or DIST): the sdist, and a wheel for each
# supported interpreter present here, its module built as CI builds it.
#
#     bash release/make.sh [DIST]
#
# Linux x86_64: 2.7 (pyenv's newest 2.7), each Python 3.8 to the newest that
# configure takes (pyenv's newest patch release of each, else the build of
# ../shared/python3), and the free-threaded 3.14t of ../shared/python3; each
# module a CMake build for that interpreter.  Windows: 2.7 and 3.14, 32- and
# 64-bit, cross-built with MinGW-w64 by .ci/steps/30-windows.sh and
# 31-windows-python3.sh.  An interpreter that is not here is left out and
# said by name.
#
# The wheels are setuptools' and wheel's own: the sdist is unpacked, and in
# it setup.py's bdist_wheel --skip-build packs a build folder that holds one
# interpreter's module and the type stub (so that the metadata is the
# sdist's), and `wheel tags` gives the wheel that interpreter's tags.  The
# tools are Debian's wheels of setuptools, wheel and packaging
# (tests/install/wheelhouse.sh) in a venv of Debian's python3.
#
# A build folder that is already there for the same interpreter (one that the
# README's command or an earlier CI step made) is brought up to date with
# cmake --build and its module taken: CMake rebuilds what changed.
# build-release/wheels.txt lists what was made, a line for each wheel (its
# name here, the wheel, its module, the build folder and, on Linux, the
# interpreter), for release/check.sh.
# CALCULOSVARIOS_CI_JOBS (default 4) is the -j of the builds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dist=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios"
work="$root/build-release"
rm -rf "$work"
mkdir -p "$work" "$cache/release"

say() { echo "release: $*"; }
die() { echo "release: FAIL: $*" >&2; exit 1; }

# --- the tools ----------------------------------------------------------------
# Debian's python3 with its headers (setup.py refuses an interpreter without
# them, even to pack a wheel) and venv; patchelf, which auditwheel asks for
# before it relabels a wheel (it changes no file of ours: the module needs no
# library that the wheel would have to bring).
missing=()
for package in python3-dev python3-venv cmake patchelf; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        missing+=("$package")
done
if (( ${#missing[@]} > 0 )); then
    say "installing ${missing[*]}"
    sudo=()
    (( EUID == 0 )) || sudo=(sudo)
    { "${sudo[@]}" apt-get update -q &&
      DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
          "${missing[@]}"; } >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; die "could not install ${missing[*]}"; }
fi
bash tests/install/wheelhouse.sh "$cache/wheelhouse" >/dev/null
tools="$cache/release/tools"
if ! "$tools/bin/python" -m wheel tags --help >/dev/null 2>&1; then
    rm -rf "$tools"
    /usr/bin/python3 -m venv "$tools"
    "$tools/bin/python" -m pip install -q --upgrade --no-index --find-links "$cache/wheelhouse/py312" \
        setuptools wheel packaging || die "the tools did not install from $cache/wheelhouse/py312"
fi
tool_python="$tools/bin/python"
auditwheel=("env" "PYTHONPATH=$cache/wheelhouse/apt/unstable/root/usr/lib/python3/dist-packages"
            "$tool_python" -m auditwheel)
say "tools: $("$tool_python" -c 'import setuptools, wheel, sys
print("Python %s, setuptools %s, wheel %s" % (sys.version.split()[0], setuptools.__version__, wheel.__version__))')"

# --- the sdist ----------------------------------------------------------------
rm -f "$dist"/calculos[Vv]arios-*
version=$("$tool_python" -c 'import re, sys
print(re.search(r"^version = \"([^\"]*)\"", open("pyproject.toml").read(), re.M).group(1))')
"$tool_python" setup.py -q sdist -d "$dist" >"$work/sdist.log" 2>&1 || { cat "$work/sdist.log"; die "the sdist"; }
# (setuptools names it in lower case from 69.3 on, as an index wants it.)
sdists=("$dist"/calculos[Vv]arios-"$version".tar.gz)
sdist=${sdists[0]}
[[ -f "$sdist" ]] || die "setup.py sdist made no calculosVarios-$version.tar.gz in $dist"
tar -xzf "$sdist" -C "$work"
unpacked="$work/$(basename "$sdist" .tar.gz)"
say "$(basename "$sdist")"

# --- the wheels ---------------------------------------------------------------
made=()
left_out=()

# wheel NAME MODULE PYTHON_TAG ABI_TAG PLATFORM_TAG: the wheel of the module
# file MODULE with those tags into $dist.
wheel() {
    local name=$1 module=$2 python_tag=$3 abi_tag=$4 platform_tag=$5
    local stage="$work/stage-$name" out="$work/out-$name"
    mkdir -p "$stage" "$out"
    cp "$module" "$unpacked/calculosVarios.pyi" "$stage/"
    # build's folder named in a configuration file (distutils reads the one
    # that DIST_EXTRA_CONFIG names after setup.cfg): on the command line,
    # build would run, and compile the module for the tools' Python.
    printf '[build]\nbuild_lib = %s\n' "$stage" >"$work/build-$name.cfg"
    (cd "$unpacked" &&
     DIST_EXTRA_CONFIG="$work/build-$name.cfg" "$tool_python" setup.py -q \
         bdist_wheel --skip-build --bdist-dir "$work/bdist-$name" --dist-dir "$out") \
        >"$work/wheel-$name.log" 2>&1 || { cat "$work/wheel-$name.log"; die "$name: bdist_wheel"; }
    local packed=("$out"/*.whl)
    "$tool_python" -m wheel tags --remove --python-tag "$python_tag" --abi-tag "$abi_tag" \
        --platform-tag "$platform_tag" "${packed[0]}" >>"$work/wheel-$name.log" 2>&1 ||
        { cat "$work/wheel-$name.log"; die "$name: wheel tags"; }
    local tagged=("$out"/*.whl)
    if [[ "$platform_tag" == linux_x86_64 ]]; then
        # auditwheel reads the symbol versions that the module needs (of
        # libc, libstdc++, libgcc_s) and gives the wheel the manylinux tags of
        # the oldest policy that allows them all, or refuses to.
        mkdir -p "$out/audited"
        if "${auditwheel[@]}" repair -w "$out/audited" "${tagged[0]}" \
                >>"$work/wheel-$name.log" 2>&1; then
            tagged=("$out"/audited/*.whl)
        else
            say "$name: auditwheel allows no manylinux tag (see $work/wheel-$name.log): linux_x86_64"
        fi
    fi
    mv "${tagged[0]}" "$dist/"
    made_wheel=$(basename "${tagged[0]}")
    say "$made_wheel: $(basename "$module")"
    made+=("$name")
}

# build_for NAME VARIABLE PYTHON CANDIDATE...: sets `built` to the module file
# of a CMake build for PYTHON (named by -DVARIABLE=PYTHON): the first
# CANDIDATE folder configured for that interpreter, else build-release-NAME.
build_for() {
    local name=$1 variable=$2 python=$3
    shift 3
    local folder="" candidate configured
    for candidate in "$@"; do
        configured=$(sed -n 's/^CALCULOSVARIOS_PYTHON_EXECUTABLE:INTERNAL=//p' \
                     "$candidate/CMakeCache.txt" 2>/dev/null || true)
        if [[ -n "$configured" && "$(realpath "$configured")" == "$(realpath "$python")" ]] &&
           ! grep -q '^CMAKE_TOOLCHAIN_FILE\|^CMAKE_CXX_FLAGS:STRING=.\|^CALCULOSVARIOS_SANITIZE' \
                "$candidate/CMakeCache.txt"; then
            folder=$candidate
            break
        fi
    done
    if [[ -z "$folder" ]]; then
        folder="build-release-$name"
        cmake -S . -B "$folder" "-D$variable=$python" >"$work/cmake-$name.log" 2>&1 ||
            { cat "$work/cmake-$name.log"; die "$name: configure"; }
    fi
    cmake --build "$folder" -j "$jobs" --target calculosVarios >>"$work/cmake-$name.log" 2>&1 ||
        { cat "$work/cmake-$name.log"; die "$name: the build in $folder"; }
    local files=("$folder"/calculosVarios*.so)
    (( ${#files[@]} == 1 )) || die "$name: $folder holds ${#files[@]} module files"
    built=${files[0]}
    built_in=$folder
}

# pyenv_root, and pyenv_python3 MINOR: the newest patch release with headers.
source .ci/pyenvPython3.sh
source .ci/unpack.sh
# Unpacks ../shared/python3/NAME.tar.xz once into the cache.
shared_python() {
    local archive="../shared/python3/$1.tar.xz"
    [[ -f "$archive" ]] || return 1
    unpack "$archive" "$cache/release"
}
# The ABI tag of a Linux CPython, as its SOABI names it (cpython-314t-...:
# cp314t); 2.7 has none, and says it by its allocator and unicode width.
abi_of() {
    "$1" -c 'import sys, sysconfig
soabi = sysconfig.get_config_var("SOABI")
if soabi:
    print("cp" + soabi.split("-")[1])
else:
    print("cp27" + ("d" if hasattr(sys, "gettotalrefcount") else "")
          + ("m" if sysconfig.get_config_var("WITH_PYMALLOC") else "")
          + ("u" if sys.maxunicode > 0xFFFF else ""))'
}
linux() {
    local name=$1 variable=$2 python=$3
    shift 3
    build_for "$name" "$variable" "$python" "$@"
    local abi
    abi=$(abi_of "$python")
    wheel "$name" "$built" "${abi%%[mdtu]*}" "$abi" linux_x86_64
    echo "$name $made_wheel $(basename "$built") $built_in $python" >>"$work/wheels.txt"
}

python=$(ls -d "$pyenv_root"/versions/2.7.*/bin/python2 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -n "$python" ]]; then
    linux py27 Python2_EXECUTABLE "$python" build
else
    left_out+=("py27 (no 2.7 in $pyenv_root/versions)")
fi
newest=$(sed -n 's/.*minor LESS [0-9]* OR minor GREATER \([0-9]*\).*/\1/p' cmake/FindPython3x.cmake)
lowest=$(sed -n 's/.*minor LESS \([0-9]*\) OR minor GREATER.*/\1/p' cmake/FindPython3x.cmake)
for (( minor = lowest; minor <= newest; minor++ )); do
    python=$(pyenv_python3 "$minor")
    if [[ -z "$python" ]] && shared_python "python3.$minor-x86_64"; then
        python="$cache/release/python3.$minor-x86_64/bin/python3.$minor"
    fi
    if [[ -n "$python" ]]; then
        linux "py3$minor" Python3_EXECUTABLE "$python" "build-py3$minor"
    else
        left_out+=("py3$minor (in neither $pyenv_root/versions nor ../shared/python3)")
    fi
done
if shared_python python3.14t-x86_64; then
    linux py314t Python3_EXECUTABLE "$cache/release/python3.14t-x86_64/bin/python3.14t"
else
    left_out+=("py314t (no ../shared/python3/python3.14t-x86_64.tar.xz)")
fi

# windows NAME STEP FOLDER PYTHON_TAG ABI_TAG PLATFORM_TAG: the wheel of the module
# that STEP cross-builds in FOLDER (made by STEP where it is not there yet).
windows() {
    local name=$1 step=$2 folder=$3 python_tag=$4 abi_tag=$5 platform_tag=$6
    if [[ -f "$folder/CMakeCache.txt" ]]; then
        cmake --build "$folder" -j "$jobs" --target calculosVarios >"$work/cmake-$name.log" 2>&1 ||
            { cat "$work/cmake-$name.log"; die "$name: the build in $folder"; }
    elif [[ ! -f "$work/ran-$(basename "$step")" ]]; then
        bash "$step" >"$work/cmake-$name.log" 2>&1 || { cat "$work/cmake-$name.log"; die "$name: $step"; }
        touch "$work/ran-$(basename "$step")"
    fi
    local files=("$folder"/calculosVarios*.pyd)
    if [[ ! -f "${files[0]}" ]]; then
        left_out+=("$name ($step built nothing: $(tail -n 1 "$work/cmake-$name.log" 2>/dev/null))")
        return
    fi
    (( ${#files[@]} == 1 )) || die "$name: $folder holds ${#files[@]} module files"
    wheel "$name" "${files[0]}" "$python_tag" "$abi_tag" "$platform_tag"
    echo "$name $made_wheel $(basename "${files[0]}") $folder" >>"$work/wheels.txt"
}
# (python.org's Windows 2.7 is narrow with pymalloc: cp27m.)
windows win32-py27 .ci/steps/30-windows.sh build-win32 cp27 cp27m win32
windows win64-py27 .ci/steps/30-windows.sh build-win64 cp27 cp27m win_amd64
windows win32-py314 .ci/steps/31-windows-python3.sh build-win32-py314 cp314 cp314 win32
windows win64-py314 .ci/steps/31-windows-python3.sh build-win64-py314 cp314 cp314 win_amd64

say "made the sdist and ${#made[@]} wheels in $dist"
for why in "${left_out[@]}"; do
    say "left out: $why"
done
