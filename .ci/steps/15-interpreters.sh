#!/usr/bin/env bash
# The whole suite again on the two shared CPython 2.7.12 builds, narrow
# (UCS2) with the debug checks, 64-bit and 32-bit (-m32): each unpacked once
# into a cache folder outside the clone, each with a build folder of its own.
# Where ../shared/python27 is absent (a user's clone) the step is skipped.
# Any compiler warning fails the step, as does any failed test.
set -euo pipefail
cd "$(dirname "$0")/../.."

shared=../shared/python27
if [[ ! -d "$shared" ]]; then
    echo "interpreters: skipped: $shared (the shared narrow debug interpreters) is not there"
    exit 0
fi
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios/py27"
mkdir -p "$cache"

# What the 32-bit build needs: the multilib compilers.
missing=()
dpkg -s g++-multilib >/dev/null 2>&1 || missing+=(g++-multilib)
if (( ${#missing[@]} > 0 )); then
    echo "interpreters: installing ${missing[*]}"
    sudo=()
    (( EUID == 0 )) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

source .ci/unpack.sh

status=0
for arch in x86_64 i686; do
    unpack "$shared/python2.7-ucs2-debug-$arch.tar.xz" "$cache"
    python="$cache/python2.7-ucs2-debug-$arch/bin/python2.7"
    build="build-py27-$arch"
    flags=()
    [[ $arch == i686 ]] && flags=(-DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32)
    echo "== interpreters: $("$python" -c 'import sys, struct
print "%s, %d-bit, maxunicode %d" % (sys.version.split()[0], 8 * struct.calcsize("P"), sys.maxunicode)' 2>/dev/null)"
    mkdir -p "$build"
    log="$build/build.log"
    cmake -S . -B "$build" -DPython2_EXECUTABLE="$python" "${flags[@]}" >"$log" 2>&1 \
        && cmake --build "$build" -j "$jobs" >>"$log" 2>&1 || { cat "$log"; exit 1; }
    if grep -i 'warning' "$log"; then
        echo "interpreters: the $arch build has warnings (above)"
        status=1
    fi
    ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1
done
exit "$status"
