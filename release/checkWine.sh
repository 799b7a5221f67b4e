#!/usr/bin/env bash
# release/check.sh for the Windows wheels: each installed into a fresh copy of
# its Windows interpreter (../shared/python27's 2.7.18, ../shared/python3's
# 3.14, 32- and 64-bit) and run there under Wine:
#
#     bash release/make.sh && bash release/checkWine.sh [DIST]
#
# - Windows 2.7: pip from the interpreter's own ensurepip; it refuses every
#   other wheel of the release (given only those, it finds none it can
#   install), then installs the one for it from DIST.
# - Windows 3.14: these builds have no zlib, so neither ensurepip nor pip
#   runs inside them (pip's wheel, and every wheel, is deflated).  pip runs
#   here instead, told the interpreter's tags (--platform, --abi,
#   --python-version, --implementation), and installs into the copy's
#   site-packages (--target) what it would install there; with only the
#   other wheels it finds none.
# - the README's examples, imported from an empty folder outside the source
#   tree, and then the Python suite of .ci/steps/35-wine.sh against the
#   installed module (CALCULOSVARIOS_WINE_INSTALLED).
#
# These interpreters are built by GCC, and two answers of theirs differ from
# those of python.org's builds, which users run and the wheels are tagged
# for: the 64-bit ones say their platform is win32 (sysconfig and distutils
# look for "AMD64" in sys.version, which names GCC instead), and 3.14's loader
# takes .cp314.pyd and .pyd, not python.org's .cp314-win_amd64.pyd first.  The
# copies get a sitecustomize.py that gives python.org's answers (below).
# The Wine prefixes are 35-wine.sh's and 36-wine-python3.sh's; where one is
# not made yet, that step runs first and makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dist=$(cd "${1:-dist}" && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios"
work="$root/build-release"
tool_python="$cache/release/tools/bin/python"
[[ -f "$work/wheels.txt" && -x "$tool_python" ]] || {
    echo "checkWine: run release/make.sh first" >&2; exit 1; }
unset PIP_FIND_LINKS PIP_INDEX_URL PIP_EXTRA_INDEX_URL
export PIP_CONFIG_FILE=/dev/null PIP_DISABLE_PIP_VERSION_CHECK=1
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
installs="$cache/release/installed-wine"
started=$SECONDS

status=0
fail() {
    echo "checkWine: FAIL ($1): $2"
    status=1
}

# wine_python TREE ARG...: the copy's interpreter, its output through a pipe
# (Wine 8 gives a Windows 3.x an invalid handle for a file), line ends as
# Linux has them.
wine_python() {
    local tree=$1
    shift
    wine "$installs/$tree/python.exe" "$@" </dev/null 2>&1 | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# others NAME WHEEL: a folder of the release's wheels but WHEEL.
others() {
    local folder="$work/others-$1" other
    rm -rf "$folder"
    mkdir -p "$folder"
    for other in "$dist"/*.whl; do
        [[ "$(basename "$other")" == "$2" ]] || ln "$other" "$folder/"
    done
    echo "$folder"
}

# prepare NAME WHEEL TREE ARCHIVE: the fresh copy, the wheel installed in it.
prepare() {
    local name=$1 wheel=$2 tree=$3 archive=$4 log="$work/check-$1.log"
    local bits=${tree##*win} pip refused
    rm -rf "${installs:?}/$tree"
    tar -xJf "$archive" -C "$installs"
    cat >"$installs/$tree/Lib/site-packages/sitecustomize.py" <<'PYTHON'
# Written by release/checkWine.sh into its copy of a Windows CPython built by
# GCC: python.org's answers in place of two of this build's, for the wheels
# that are tagged for python.org's builds.
import struct
import sys

if struct.calcsize('P') == 8:
    # The platform: python.org's sys.version names AMD64, this build's GCC.
    for _name in ('sysconfig', 'distutils.util'):
        try:
            __import__(_name)
            sys.modules[_name].get_platform = lambda: 'win-amd64'
        except ImportError:
            pass
if sys.version_info[0] >= 3:
    # python.org's loader takes .cp3X-win_amd64.pyd (.cp3X-win32.pyd) first.
    import importlib.machinery as _machinery
    _suffix = '.cp%d%d-%s.pyd' % (sys.version_info[0], sys.version_info[1],
                                  'win_amd64' if struct.calcsize('P') == 8 else 'win32')
    if _suffix not in _machinery.EXTENSION_SUFFIXES:
        _machinery.EXTENSION_SUFFIXES.insert(0, _suffix)
        sys.path_hooks[:] = [hook for hook in sys.path_hooks
                             if 'FileFinder' not in getattr(hook, '__qualname__', '')]
        sys.path_hooks.append(_machinery.FileFinder.path_hook(
            (_machinery.ExtensionFileLoader, _machinery.EXTENSION_SUFFIXES),
            (_machinery.SourceFileLoader, _machinery.SOURCE_SUFFIXES),
            (_machinery.SourcelessFileLoader, _machinery.BYTECODE_SUFFIXES)))
        sys.path_importer_cache.clear()
PYTHON
    refused=$(others "$name" "$wheel")
    if [[ "$tree" == py27-* ]]; then
        wine_python "$tree" -m ensurepip >"$log" 2>&1 || { cat "$log"; fail "$name" "ensurepip"; return; }
        pip=(wine_python "$tree" -m pip install --no-index --only-binary :all:)
    else
        local platform=win32
        [[ $bits == 64 ]] && platform=win_amd64
        pip=("$tool_python" -m pip install --no-index --only-binary :all:
             --target "$installs/$tree/Lib/site-packages" --platform "$platform"
             --implementation cp --python-version 3.14 --abi cp314)
    fi
    if "${pip[@]}" --find-links "$refused" calculosVarios >>"$log" 2>&1; then
        fail "$name" "pip installed one of the other wheels: $(tail -n 1 "$log")"
    elif ! grep -q 'No matching distribution found' "$log"; then
        cat "$log"
        fail "$name" "pip failed otherwise than by finding no wheel for it"
    fi
    if ! "${pip[@]}" --find-links "$dist" calculosVarios >>"$log" 2>&1; then
        cat "$log"
        fail "$name" "pip did not install $wheel"
        return
    fi
    local outside
    outside=$(mktemp -d)
    (cd "$outside" && wine_python "$tree" "$root/release/readmeExamples.py" "$root/README.md") ||
        fail "$name" "the README's examples"
    rmdir "$outside"
    echo "checkWine: $name: $wheel installed into $installs/$tree, the others refused"
}

mkdir -p "$installs"
for python in 2.7 3.14; do
    case "$python" in
    2.7) shared=../shared/python27 archive=python2.7-win tree=py27-win step=35-wine.sh
         prefix=wine-prefix ;;
    3.14) shared=../shared/python3 archive=python3.14-win tree=py314-win step=36-wine-python3.sh
          prefix=wine-prefix-win10 ;;
    esac
    lines=$(awk -v py="-py${python/./}" '$1 == "win32" py || $1 == "win64" py {print $1, $2}' \
            "$work/wheels.txt")
    if [[ -z "$lines" ]]; then
        echo "checkWine: no Windows $python wheels (release/make.sh made none)"
        continue
    fi
    export WINEPREFIX="$cache/$prefix"
    if [[ ! -f "$WINEPREFIX/.initialised" ]]; then
        echo "checkWine: no Wine prefix $WINEPREFIX yet: .ci/steps/$step makes it"
        bash ".ci/steps/$step" >"$work/$step.log" 2>&1 || { cat "$work/$step.log"; fail "$python" "$step"; continue; }
    fi
    failed_before=$status
    while read -r name wheel; do
        bits=${name%%-*}
        prepare "$name" "$wheel" "$tree${bits#win}" "$shared/$archive${bits#win}.tar.xz"
    done <<<"$lines"
    (( status == failed_before )) || continue
    echo "== checkWine: the suite in both Windows $python interpreters, against the installed module"
    CALCULOSVARIOS_WINE_INSTALLED="$installs" bash ".ci/steps/$step" ||
        fail "$python" "the suite against the installed module"
done
echo "checkWine: the Windows wheels in $((SECONDS - started)) s"
exit "$status"
