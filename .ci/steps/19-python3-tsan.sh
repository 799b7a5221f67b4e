#!/usr/bin/env bash
# The threads test under ThreadSanitizer, without the interpreter's lock: the
# shared free-threaded CPython 3.14t built with ThreadSanitizer
# (python3.14t-tsan-x86_64.tar.xz in ../shared/python3), unpacked once into a
# cache folder outside the clone, and the module built against it with
# -fsanitize=thread (build-py314t-tsan).  Any race report that the
# suppressions in tests/tsan-suppressions.txt (the interpreter's own races,
# none of the module's) do not cover fails the step, as does a failed test or
# a compiler warning.  Where that archive is absent the step is skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

archive=../shared/python3/python3.14t-tsan-x86_64.tar.xz
if [[ ! -f "$archive" ]]; then
    echo "freethreaded: skipped: $archive (the ThreadSanitizer build of 3.14t) is not there"
    exit 0
fi
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios/py3"
mkdir -p "$cache"

source .ci/unpack.sh
source .ci/buildModule.sh
unpack "$archive" "$cache"
name=$(basename "$archive" .tar.xz)
python="$cache/$name/bin/python3.14t"
echo "== freethreaded: $("$python" -c 'import sys; print(sys.version.split()[0], "GIL", sys._is_gil_enabled())') ($python), ThreadSanitizer"

build=build-py314t-tsan
tsan=-fsanitize=thread
status=0
build_module freethreaded "$build" -DPython3_EXECUTABLE="$python" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" \
    -DCMAKE_MODULE_LINKER_FLAGS="$tsan" -DCMAKE_SHARED_LINKER_FLAGS="$tsan" \
    -DCMAKE_EXE_LINKER_FLAGS="$tsan" || status=$?
(( status != 1 )) || exit 1
(( status == 0 )) || status=1

# The interpreter and the module share the runtime that the interpreter
# links; a report ends the test with exit code 66.
export PYTHON_GIL=0
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$PWD/tests/tsan-suppressions.txt"
ctest --test-dir "$build" --output-on-failure -R 'python\.test_threads$' || status=1
exit "$status"
