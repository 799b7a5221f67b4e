#!/usr/bin/env bash
# The suite again, on a build instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), the sanitizer runtime preloaded first
# into every Python process and every child interpreter that the tests start.
# Any sanitizer report fails the step, even one in a process whose exit
# status a test does not look at: reports go to files, and any file counts.
# The install tests are left out: they build copies of their own, without
# the instrumentation.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-sanitize
CC=clang CXX=clang++ cmake -S . -B "$build" -DCALCULOSVARIOS_SANITIZE=ON
cmake --build "$build" -j 4
runtime=$(cat "$build/sanitizerRuntime.txt")
python=$(sed -n 's/^Python2_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:log_path=$reports/report"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/report"
if command -v llvm-symbolizer >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

# The module needs the runtime: it loads only where the runtime came first.
LD_PRELOAD="$runtime" PYTHONPATH="$build" "$python" -c "
import calculosVarios
assert '$runtime' in open('/proc/self/maps').read()
print('instrumented module loaded beside %s' % '$runtime')"

status=0
LD_PRELOAD="$runtime" CALCULOSVARIOS_PRELOAD_FIRST="$runtime" \
    ctest --test-dir "$build" --output-on-failure -j 4 -E '^install\.' || status=$?

shopt -s nullglob
found=("$reports"/report*)
if (( ${#found[@]} > 0 )); then
    echo "sanitizer reports: ${#found[@]}"
    cat "${found[@]}"
    status=1
fi
exit "$status"
