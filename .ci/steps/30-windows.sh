#!/usr/bin/env bash
# The module cross-built for Windows with MinGW-w64, 32- and 64-bit, through
# the toolchain files in cmake/toolchains/: any warning fails the step, and
# each calculosVarios*.pyd must export its entry alone (initcalculosVarios,
# PyInit_calculosVarios) and need no DLL but the interpreter's and Windows'
# own.  For Python 2.7 the headers are the interpreter's 2.7 headers with the
# Windows pyconfig.h of the same release; with CALCULOSVARIOS_WINDOWS_PYTHON=3.14
# (31-windows-python3.sh) they are the include folders of the Windows
# CPython 3.14 builds of ../shared/python3.  The interpreter's import library
# is made here from cmake/windows/*.def.
# Not checked here: MSVC builds; loading the module into a Windows Python is
# 35-wine.sh's.
set -euo pipefail
cd "$(dirname "$0")/../.."

python=${CALCULOSVARIOS_WINDOWS_PYTHON:-2.7}
case "$python" in
2.7)
    shared=../shared/python27
    headers_archive="$shared/python2.7-ucs2-debug-x86_64.tar.xz"
    windows_pyconfig="$shared/windows/pyconfig.h"
    if [[ ! -f "$headers_archive" || ! -f "$windows_pyconfig" ]]; then
        echo "Windows cross build skipped: $shared (the 2.7 headers and the Windows" \
             "pyconfig.h) is not beside this clone."
        exit 0
    fi
    dll=python27.dll entry_export=initcalculosVarios tag=""
    ;;
3.14)
    shared=../shared/python3
    if [[ ! -f "$shared/python3.14-win32.tar.xz" || ! -f "$shared/python3.14-win64.tar.xz" ]]; then
        echo "Windows cross build for Python 3.14 skipped: $shared (the Windows CPython" \
             "3.14 builds) is not beside this clone."
        exit 0
    fi
    dll=python314.dll entry_export=PyInit_calculosVarios tag="-py314"
    ;;
*)
    echo "FAIL: CALCULOSVARIOS_WINDOWS_PYTHON is $python: 2.7 or 3.14"
    exit 1
    ;;
esac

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

# The headers, unpacked once into a cache folder outside the clone.
cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/calculosVarios"
mkdir -p "$cache"
if [[ "$python" == 2.7 ]]; then
    # The include folder of the archive with the Windows pyconfig.h in place
    # of its Linux one (a debug interpreter's headers, but only pyconfig.h
    # differs; the Windows one defines Py_DEBUG only with _DEBUG, which this
    # build leaves out).
    include="$cache/python27-windows-include"
    stamp=$(cat "$headers_archive" "$windows_pyconfig" | sha256sum | cut -d' ' -f1)
    if [[ "$(cat "$include/.stamp" 2>/dev/null)" != "$stamp" ]]; then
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
else
    # Each interpreter's python.exe (which names the generation to the build;
    # it does not run here) and include folder, with its own pyconfig.h.
    for bits in 32 64; do
        archive="$shared/python3.14-win$bits.tar.xz"
        tree="$cache/python314-win$bits-headers"
        stamp=$(sha256sum "$archive" | cut -d' ' -f1)
        if [[ "$(cat "$tree/.stamp" 2>/dev/null)" != "$stamp" ]]; then
            work=$(mktemp -d "$cache/unpack.XXXXXX")
            tar -xJf "$archive" -C "$work" --wildcards '*/include/*' '*/python.exe'
            unpacked=("$work"/*)
            chmod -R u+w "${unpacked[0]}"
            echo "$stamp" >"${unpacked[0]}/.stamp"
            rm -rf "$tree"
            mv "${unpacked[0]}" "$tree"
            rm -rf "$work"
        fi
    done
fi

status=0
fail() {
    echo "FAIL ($1): $2"
    status=1
}

# build BITS TRIPLET TOOLCHAIN ENTRY: ENTRY is the module-initialisation
# function of python27.dll that a module of that word size calls (none on 3.x).
build() {
    local bits=$1 triplet=$2 toolchain=$3 entry=${4:-}
    local name="win$bits" build="build-win$bits$tag" def flags
    # A fresh build folder: a configured one would keep its toolchain.
    rm -rf "$build"
    mkdir -p "$build"
    if [[ "$python" == 2.7 ]]; then
        def="cmake/windows/python27-$name.def"
        flags=(-DPython2_INCLUDE_DIR="$include"
               -DPython2_IMPORT_LIBRARY="$PWD/$build/libpython27.dll.a")
    else
        def="cmake/windows/python314.def"
        local tree="$cache/python314-win$bits-headers"
        flags=(-DPython3_EXECUTABLE="$tree/python.exe" -DPython3_INCLUDE_DIR="$tree/include"
               -DPython3_IMPORT_LIBRARY="$PWD/$build/libpython314.dll.a")
    fi
    "$triplet-dlltool" -d "$def" -D "$dll" -l "$build/lib${dll%.dll}.dll.a"
    local log="$build/build.log"
    if ! { cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain" \
                 "${flags[@]}" &&
           cmake --build "$build" -j 4; } >"$log" 2>&1; then
        cat "$log"
        fail "$name" "the build failed"
        return
    fi
    if grep -qi 'warning' "$log"; then
        grep -i 'warning' "$log"
        fail "$name" "the build warned"
    fi

    # The module's file: calculosVarios.pyd, or with the interpreter's suffix.
    local pyds=("$build"/calculosVarios*.pyd)
    local pyd=${pyds[0]} dump="$build/objdump.txt"
    "$triplet-objdump" -p "$pyd" >"$dump"
    local exports dlls imports
    exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' "$dump")
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$dump" | sort | tr '\n' ' ')
    imports=$(sed -n "/DLL Name: $dll/,/^\$/s/^[[:space:]]*[0-9a-f]\+[[:space:]]\+[0-9]\+[[:space:]]\+//p" "$dump" | sort)
    echo "$name: $(basename "$pyd"): exports: $exports; DLLs: $dlls;" \
         "$(grep -c . <<<"$imports") names from $dll${entry:+, $(grep -x 'Py_InitModule4\(_64\)\?' <<<"$imports")}"

    [[ "$exports" == "$entry_export" ]] ||
        fail "$name" "exports '$(echo $exports)' instead of $entry_export alone"
    [[ "$dlls" == "KERNEL32.dll msvcrt.dll $dll " ]] ||
        fail "$name" "needs the DLLs '$dlls' instead of $dll, KERNEL32.dll and msvcrt.dll"
    if [[ -n "$entry" ]]; then
        grep -qx "$entry" <<<"$imports" ||
            fail "$name" "does not call $dll's $entry: pyconfig.h does not match the target"
    fi
    # The definition file names what the module uses, and no more.
    local listed unused
    listed=$(sed -n '/^EXPORTS/,$s/^[[:space:]]\+\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$def" | sort)
    unused=$(comm -23 <(echo "$listed") <(echo "$imports") | tr '\n' ' ')
    [[ -z "$unused" ]] ||
        fail "$name" "$def lists what the module does not use: $unused"
}

if [[ "$python" == 2.7 ]]; then
    build 32 i686-w64-mingw32 mingw-w64-i686.cmake Py_InitModule4
    build 64 x86_64-w64-mingw32 mingw-w64-x86_64.cmake Py_InitModule4_64
else
    build 32 i686-w64-mingw32 mingw-w64-i686.cmake
    build 64 x86_64-w64-mingw32 mingw-w64-x86_64.cmake
fi

if (( status == 0 )); then
    echo "Windows cross build for Python $python: win32 and win64 built warning-free," \
         "exports and DLLs as expected"
fi
exit "$status"
