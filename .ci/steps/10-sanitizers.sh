#!/usr/bin/env bash
# The suite again, on builds instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), the sanitizer runtime preloaded first
# into every Python process and every child interpreter that the tests start:
# with Python 2.7 (build-sanitize), then with the newest of Python 3.11 to
# 3.8 and with 3.13 that pyenv holds (build-sanitize-py311 ...; a version
# absent is said to be skipped).  The Python 3 runs take every object from
# malloc (PYTHONMALLOC=malloc): pymalloc's arenas keep freed memory
# addressable, and would hide a use after free from AddressSanitizer.
# Any sanitizer report fails the step, even one in a process whose exit
# status a test does not look at: reports go to files, and any file counts.
# The install tests are left out: they build copies of their own, without
# the instrumentation.  CALCULOSVARIOS_CI_JOBS (default 4) is the -j of the
# builds and of ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/pyenvPython3.sh

jobs=${CALCULOSVARIOS_CI_JOBS:-4}
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:log_path=$reports/report"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/report"
if command -v llvm-symbolizer >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

status=0

# sanitized BUILD [CMAKE ARGUMENTS...]: builds the module instrumented for
# the interpreter that the arguments name, and runs the suite on it.
sanitized() {
    local build=$1
    shift
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCALCULOSVARIOS_SANITIZE=ON "$@"
    cmake --build "$build" -j "$jobs"
    local runtime python
    runtime=$(cat "$build/sanitizerRuntime.txt")
    python=$(sed -n 's/^CALCULOSVARIOS_PYTHON_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")

    # The module needs the runtime: it loads only where the runtime came first.
    LD_PRELOAD="$runtime" PYTHONPATH="$build" "$python" -c "
import calculosVarios, sys
assert '$runtime' in open('/proc/self/maps').read()
print('%s: instrumented module loaded beside %s' % (sys.version.split()[0], '$runtime'))"
    # Python 3 prints the statistics of pymalloc's arenas only where it
    # allocates from them.
    if [[ -n "${PYTHONMALLOC:-}" ]] &&
       "$python" -c 'import sys; sys._debugmallocstats()' 2>&1 | grep -q 'Small block threshold'; then
        echo "sanitizers: $python still allocates from pymalloc under PYTHONMALLOC=$PYTHONMALLOC"
        exit 1
    fi

    LD_PRELOAD="$runtime" CALCULOSVARIOS_PRELOAD_FIRST="$runtime" \
        ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '^install\.' || status=1
}

sanitized build-sanitize

sanitized_python3() {
    PYTHONMALLOC=malloc sanitized "build-sanitize-py3$1" -DPython3_EXECUTABLE="$2"
}
with_faulting_python3s sanitized_python3
echo "sanitizers: Python 3 skipped (none in $pyenv_root/versions with its headers): ${python3_skipped[*]:-none}"

shopt -s nullglob
found=("$reports"/report*)
if (( ${#found[@]} > 0 )); then
    echo "sanitizer reports: ${#found[@]}"
    cat "${found[@]}"
    status=1
fi
exit "$status"
