#!/usr/bin/env bash
# The Python suite inside the shared Windows CPython 2.7.18 interpreters,
# 32- and 64-bit (narrow), run by Wine, or with CALCULOSVARIOS_WINE_PYTHON=3.14
# (36-wine-python3.sh) inside the Windows CPython 3.14 ones of
# ../shared/python3: each interpreter unpacked once into a cache folder
# outside the clone, the module and the Windows shims of the
# fault-injection tests cross-built with MinGW-w64 against that
# interpreter's own include\ and libs\, then every test module run under
# Wine by that interpreter.  The Wine prefix is a cache too, made once.
# Where the shared interpreters are absent (a user's clone) the step is
# skipped.  Any compiler warning fails the step, as does any failed test.
#
# With CALCULOSVARIOS_WINE_INSTALLED=DIR (release/checkWine.sh) the runs are
# those of the module that a wheel installed: each interpreter is DIR's copy
# (py27-win32, ...), into which pip installed the wheel, and the tests import
# the module from its site-packages, the build folder left off PYTHONPATH
# (the build gives the shims alone).
set -euo pipefail
cd "$(dirname "$0")/../.."

python=${CALCULOSVARIOS_WINE_PYTHON:-2.7}
case "$python" in
2.7)
    shared=../shared/python27 stem=python2.7-win tree=py27-win build_tag=""
    # interpreter_options FOLDER: the configure options that name the
    # interpreter unpacked in FOLDER, in the array `named`.
    interpreter_options() {
        named=(-DPython2_INCLUDE_DIR="$1/include" -DPython2_IMPORT_LIBRARY="$1/libs/libpython27.dll.a")
    }
    # Wine's default prefix, which reports Windows 7.
    prefix_name=wine-prefix windows_version=""
    ;;
3.14)
    shared=../shared/python3 stem=python3.14-win tree=py314-win build_tag="-py314"
    interpreter_options() {
        named=(-DPython3_EXECUTABLE="$1/python.exe" -DPython3_INCLUDE_DIR="$1/include"
               -DPython3_IMPORT_LIBRARY="$1/libs/libpython314.dll.a")
    }
    # 3.14 needs Windows 10: under Windows 7 some of its pipes hang.
    prefix_name=wine-prefix-win10 windows_version=win10
    ;;
*)
    echo "wine: FAIL: CALCULOSVARIOS_WINE_PYTHON is $python: 2.7 or 3.14"
    exit 1
    ;;
esac
if [[ ! -f "$shared/${stem}32.tar.xz" || ! -f "$shared/${stem}64.tar.xz" ]]; then
    echo "wine: skipped: $shared (the shared Windows interpreters) is not there"
    exit 0
fi
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios"
installed=${CALCULOSVARIOS_WINE_INSTALLED:-}
interpreters=${installed:-$cache/wine}
started=$SECONDS

# Wine, 64-bit with its 32-bit half, and the MinGW-w64 cross compilers.
installed() {
    dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}
missing=()
for package in wine wine64 wine32:i386 \
               g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64; do
    installed "$package" || missing+=("$package")
done
if (( ${#missing[@]} > 0 )); then
    echo "wine: installing ${missing[*]}"
    sudo=()
    (( EUID == 0 )) || sudo=(sudo)
    apt_log=$(mktemp)
    if ! { "${sudo[@]}" dpkg --add-architecture i386 &&
           "${sudo[@]}" apt-get update -q &&
           DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q \
               --no-install-recommends "${missing[@]}"
         } >"$apt_log" 2>&1; then
        cat "$apt_log"
        echo "wine: FAIL: could not install ${missing[*]}"
        exit 1
    fi
    rm -f "$apt_log"
fi

# The archives unpack into $cache/wine, each to its tree's folder.
mkdir -p "$cache/wine"
source .ci/unpack.sh
unpack_interpreter() {
    local name
    name=$(basename "$1" .tar.xz)
    unpack "$1" "$cache/wine" "${name/$stem/$tree}"
}

# No Mono or Gecko installers (nothing here needs them), no debugging chatter.
export WINEPREFIX="$cache/$prefix_name" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
if [[ ! -f "$WINEPREFIX/.initialised" ]]; then
    echo "wine: making the prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    boot_log=$(mktemp)
    if ! { wineboot -i &&
           if [[ -n "$windows_version" ]]; then wine winecfg -v "$windows_version"; fi &&
           wineserver -w; } >"$boot_log" 2>&1; then
        cat "$boot_log"
        echo "wine: FAIL: wineboot could not make the prefix"
        exit 1
    fi
    rm -f "$boot_log"
    touch "$WINEPREFIX/.initialised"
fi
windows_path() {
    winepath -w "$1" 2>/dev/null
}

status=0
builds=()
# build BITS TOOLCHAIN: the module and the shims for the interpreter $tree$BITS.
build() {
    local bits=$1 toolchain=$2
    local build="build-wine$bits$build_tag" named
    interpreter_options "$cache/wine/$tree$bits"
    local flags=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$toolchain" "${named[@]}")
    mkdir -p "$build"
    # The copy that an earlier run made (below) is not the build's file.
    if [[ -f "$build/module-copy.txt" ]]; then
        rm -f "$build/$(cat "$build/module-copy.txt")" "$build/module-copy.txt"
    fi
    local log="$build/build.log"
    if ! { cmake -S . -B "$build" "${flags[@]}" && cmake --build "$build" -j "$jobs" &&
           cmake -S tests/shim -B "$build/shims" "${flags[@]}" &&
           cmake --build "$build/shims" -j "$jobs"; } >"$log" 2>&1; then
        cat "$log"
        echo "wine: FAIL (win$bits): the build failed"
        status=1
        return
    fi
    if grep -i 'warning' "$log"; then
        echo "wine: FAIL (win$bits): the build warned (above)"
        status=1
    fi
    local built=("$build"/calculosVarios*.pyd) suffixes
    if [[ -n "$installed" ]]; then
        # The file that the interpreter imports from a folder outside the
        # source tree.
        local where
        where=$(cd "$(mktemp -d)" && wine "$interpreters/$tree$bits/python.exe" -c 'import sys
import calculosVarios
sys.stdout.write(calculosVarios.__file__)' </dev/null 2>&1 | tr -d '\r')
        if [[ "$where" != ?:\\*site-packages\\calculosVarios*.pyd ]]; then
            echo "wine: FAIL (win$bits): the interpreter imports no installed module: $where"
            status=1
            return
        fi
        echo "wine: win$bits: the installed module $where"
        built=("$(winepath -u "$where" 2>/dev/null)")
    fi
    # The build (and the wheel) names the file as python.org's interpreters
    # look for it (calculosVarios.cp314-win_amd64.pyd); these are GCC builds,
    # whose loader takes .cp314.pyd and .pyd instead (asked before site: the
    # copies of the installed runs have a sitecustomize that adds
    # python.org's).  The file is the same.
    suffixes=$(wine "$interpreters/$tree$bits/python.exe" -S -c 'import sys
try:
    import importlib.machinery as machinery
    sys.stdout.write(" ".join(machinery.EXTENSION_SUFFIXES))
except ImportError:
    import imp
    sys.stdout.write(" ".join(s for s, _, kind in imp.get_suffixes() if kind == imp.C_EXTENSION))' \
        </dev/null 2>&1 | tr -d '\r')
    local file=${built[0]} name module_file
    [[ "$file" == /* ]] || file="$PWD/$file"
    name=$(basename "$file")
    module_file=$(windows_path "$file")
    if [[ " $suffixes " != *" ${name#calculosVarios} "* ]]; then
        if [[ "$suffixes" != .* ]]; then
            echo "wine: FAIL (win$bits): the interpreter told no extension suffixes: $suffixes"
            status=1
            return
        fi
        echo "wine: win$bits: the interpreter's loader takes $suffixes, not" \
             "${name#calculosVarios}: the module copied to calculosVarios${suffixes%% *} for the run"
        name="calculosVarios${suffixes%% *}"
        cp "$file" "$build/$name"
        echo "$name" >"$build/module-copy.txt"
        module_file=$(windows_path "$PWD/$build/$name")
    fi
    # What the runs name as the module's file (the tests that copy it into
    # a package of their own).
    echo "$module_file" >"$build/module-file.txt"
    builds+=("$bits")
}

unpack_interpreter "$shared/${stem}32.tar.xz"
unpack_interpreter "$shared/${stem}64.tar.xz"
build 32 mingw-w64-i686.cmake
build 64 mingw-w64-x86_64.cmake
prepared=$SECONDS

echo "wine: left out of the Windows run, with the reason:"
echo "  tests/install/test_pip.py, test_buildInPlace.py: they install with pip or build with" \
     "setup.py build_ext;" \
     "these interpreters have no pip, and distutils finds no Windows compiler under Wine"
echo "  tests/install/test_cmake.py, test_configure.py: they run CMake for the interpreter;" \
     "no Windows CMake runs here (the cross build above is what CMake does for Windows here)"

# Every test module, for each interpreter: "BITS FOLDER MODULE", the slowest
# first so that they do not finish last.
slowest=(test_allocFail test_differential test_threads)
runs=()
for bits in "${builds[@]}"; do
    runs+=("$bits tests/reliability test_allocFail" "$bits tests test_differential"
           "$bits tests test_threads")
done
for bits in "${builds[@]}"; do
    for test in tests/test_*.py; do
        module=$(basename "$test" .py)
        [[ " ${slowest[*]} " == *" $module "* ]] || runs+=("$bits tests $module")
    done
    runs+=("$bits tests/install test_package")
done

source_dir=$(windows_path "$PWD")
export source_dir cache tree build_tag installed interpreters
# Wine itself now and then fails to start a child process on a loaded
# machine (a CreateProcess or ShellExecuteEx error from the Windows API, not
# from the module or the tests): a module whose run failed with one of those
# alone runs once more, and the report says so.
wine_could_not_start() {
    tr -d '\r' <"$1" | grep -q -E 'Error 1359|ShellExecuteEx failed'
}
export -f wine_could_not_start

run_one() {
    local bits=$1 folder=$2 module=$3 again=${4:-}
    local build="build-wine$bits$build_tag"
    local log="$PWD/$build/logs/$module.log" begun=$SECONDS rc=0
    local module_file path="$source_dir\\$build;$source_dir\\tests"
    module_file=$(cat "$build/module-file.txt")
    if [[ -n "$installed" ]]; then
        log="$PWD/$build/logs/installed-$module.log" path="$source_dir\\tests"
    fi
    mkdir -p "$build/logs"
    # The interpreter's output goes to a pipe: Wine 8 gives a Windows 3.x
    # an invalid handle for a file, and it stops as it starts.
    (
        cd "$folder"
        PYTHONPATH="$path" \
        CALCULOSVARIOS_SOURCE_DIR="$source_dir" \
        CALCULOSVARIOS_BUILD_DIR="$source_dir\\$build" \
        CALCULOSVARIOS_FAULT_SHIM="$source_dir\\$build\\shims\\cvFaultShim.dll" \
        CALCULOSVARIOS_ALLOC_FAIL_SHIM="$source_dir\\$build\\shims\\cvAllocFail.dll" \
        CALCULOSVARIOS_MODULE="$module_file" \
        PYTHONDONTWRITEBYTECODE=1 \
            timeout 900 wine "$interpreters/$tree$bits/python.exe" -m unittest -v "$module" \
                </dev/null 2>&1 | cat >"$log"
        exit "${PIPESTATUS[0]}"
    ) || rc=$?
    if (( rc != 0 )) && [[ -z "$again" ]] && wine_could_not_start "$log"; then
        cp "$log" "$log.first"
        run_one "$bits" "$folder" "$module" "again"
        return
    fi
    # One write for the whole report, so that parallel runs do not interleave.
    local summary report
    summary=$(tr -d '\r' <"$log" | grep -E '^(OK|FAILED)' | tail -1)
    if (( rc != 0 )); then
        report="FAIL win$bits $module (status $rc, $((SECONDS - begun)) s): ${summary:-no summary}"
        report+=$'\n'$(tr -d '\r' <"$log")
    else
        report="ok   win$bits $module ($((SECONDS - begun)) s): $summary"
        if [[ -n "$again" ]]; then
            local first
            first=$(tr -d '\r' <"$log.first" | grep -o -m1 -E '(Win)?Error 1359.*|ShellExecuteEx failed.*')
            report+=" (run again: Wine could not start a process the first time: $first)"
        fi
        local skipped
        skipped=$(tr -d '\r' <"$log" |
            sed -n 's/^\(test_[a-z_0-9]* ([a-zA-Z_.]*)\) \.\.\. skipped \(.*\)/  skipped: \1: \2/p')
        [[ -z "$skipped" ]] || report+=$'\n'$skipped
    fi
    printf '%s\n' "$report"
    return "$rc"
}
export -f run_one

if (( ${#runs[@]} > 0 )); then
    printf '%s\n' "${runs[@]}" |
        xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' run_one || status=1
fi

for bits in 32 64; do
    version=$(wine "$cache/wine/$tree$bits/python.exe" -c 'import sys, struct
sys.stdout.write("%s, %d-bit, maxunicode %d" % (sys.version.split()[0], 8 * struct.calcsize("P"), sys.maxunicode))' 2>&1 </dev/null | tr -d '\r')
    echo "wine: win$bits: $version"
done
echo "wine: prepared in $((prepared - started)) s, tests in $((SECONDS - prepared)) s"
if (( status == 0 )); then
    echo "wine: the suite passed inside both Windows $python interpreters"
fi
exit "$status"
