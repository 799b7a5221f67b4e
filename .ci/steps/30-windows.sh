#!/usr/bin/env bash
# The module cross-built for Windows with MinGW-w64, 32- and 64-bit, through
# the toolchain files in cmake/toolchains/: any warning fails the step, and
# each calculosVarios.pyd must export initcalculosVarios alone and need no DLL
# but python27.dll and Windows' own.  The headers are the interpreter's 2.7
# headers with the Windows pyconfig.h of the same release; python27.dll's
# import library is made here from cmake/windows/python27-win*.def.
# Not checked here: MSVC builds, and loading the module into a Windows Python.
set -euo pipefail
cd "$(dirname "$0")/../.."

shared=../shared/python27
headers_archive="$shared/python2.7-ucs2-debug-x86_64.tar.xz"
windows_pyconfig="$shared/windows/pyconfig.h"
if [[ ! -f "$headers_archive" || ! -f "$windows_pyconfig" ]]; then
    echo "Windows cross build skipped: $shared (the 2.7 headers and the Windows" \
         "pyconfig.h) is not beside this clone."
    exit 0
fi

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$package")
    fi
done
if (( ${#missing[@]} > 0 )); then
    echo "installing ${missing[*]}"
    apt_log=$(mktemp)
    if ! { apt-get update -q &&
           DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
         } >"$apt_log" 2>&1; then
        cat "$apt_log"
        echo "FAIL: could not install ${missing[*]}"
        exit 1
    fi
    rm -f "$apt_log"
fi

# The headers, unpacked once into a cache folder outside the clone: the
# include folder of the archive with the Windows pyconfig.h in place of its
# Linux one (a debug interpreter's headers, but only pyconfig.h differs; the
# Windows one defines Py_DEBUG only with _DEBUG, which this build leaves out).
cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/calculosVarios"
include="$cache/python27-windows-include"
stamp=$(cat "$headers_archive" "$windows_pyconfig" | sha256sum | cut -d' ' -f1)
if [[ "$(cat "$include/.stamp" 2>/dev/null)" != "$stamp" ]]; then
    mkdir -p "$cache"
    work=$(mktemp -d "$cache/unpack.XXXXXX")
    tar -xJf "$headers_archive" -C "$work" --wildcards '*/include/python2.7/*'
    unpacked=("$work"/*/include/python2.7)
    rm "${unpacked[0]}/pyconfig.h"
    cp "$windows_pyconfig" "${unpacked[0]}/pyconfig.h"
    chmod -R u+w "${unpacked[0]}"
    echo "$stamp" >"${unpacked[0]}/.stamp"
    rm -rf "$include"
    mv "${unpacked[0]}" "$include"
    rm -rf "$work"
fi

status=0
fail() {
    echo "FAIL ($1): $2"
    status=1
}

# build BITS TRIPLET TOOLCHAIN ENTRY: ENTRY is the module-initialisation
# function of python27.dll that a module of that word size calls.
build() {
    local bits=$1 triplet=$2 toolchain=$3 entry=$4
    local name="win$bits" build="build-win$bits"
    # A fresh build folder: a configured one would keep its toolchain.
    rm -rf "$build"
    mkdir -p "$build"
    "$triplet-dlltool" -d "cmake/windows/python27-$name.def" -D python27.dll \
        -l "$build/libpython27.dll.a"
    local log="$build/build.log"
    if ! { cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain" \
                 -DPython2_INCLUDE_DIR="$include" \
                 -DPython2_IMPORT_LIBRARY="$PWD/$build/libpython27.dll.a" &&
           cmake --build "$build" -j 4; } >"$log" 2>&1; then
        cat "$log"
        fail "$name" "the build failed"
        return
    fi
    if grep -qi 'warning' "$log"; then
        grep -i 'warning' "$log"
        fail "$name" "the build warned"
    fi

    local pyd="$build/calculosVarios.pyd" dump="$build/objdump.txt"
    "$triplet-objdump" -p "$pyd" >"$dump"
    local exports dlls imports
    exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' "$dump")
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$dump" | sort | tr '\n' ' ')
    imports=$(sed -n '/DLL Name: python27.dll/,/^$/s/^[[:space:]]*[0-9a-f]\+[[:space:]]\+[0-9]\+[[:space:]]\+//p' "$dump" | sort)
    echo "$name: exports: $exports; DLLs: $dlls;" \
         "$(grep -c . <<<"$imports") names from python27.dll, $(grep -x 'Py_InitModule4\(_64\)\?' <<<"$imports")"

    [[ "$exports" == "initcalculosVarios" ]] ||
        fail "$name" "exports '$(echo $exports)' instead of initcalculosVarios alone"
    [[ "$dlls" == "KERNEL32.dll msvcrt.dll python27.dll " ]] ||
        fail "$name" "needs the DLLs '$dlls' instead of python27.dll, KERNEL32.dll and msvcrt.dll"
    grep -qx "$entry" <<<"$imports" ||
        fail "$name" "does not call python27.dll's $entry: pyconfig.h does not match the target"
    # The definition file names what the module uses, and no more.
    local listed unused
    listed=$(sed -n '/^EXPORTS/,$s/^[[:space:]]\+\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' \
                 "cmake/windows/python27-$name.def" | sort)
    unused=$(comm -23 <(echo "$listed") <(echo "$imports") | tr '\n' ' ')
    [[ -z "$unused" ]] ||
        fail "$name" "cmake/windows/python27-$name.def lists what the module does not use: $unused"
}

build 32 i686-w64-mingw32 mingw-w64-i686.cmake Py_InitModule4
build 64 x86_64-w64-mingw32 mingw-w64-x86_64.cmake Py_InitModule4_64

if (( status == 0 )); then
    echo "Windows cross build: win32 and win64 built warning-free, exports and DLLs as expected"
fi
exit "$status"
