#!/usr/bin/env bash
# A minute of coverage-guided fuzzing of both functions (fuzz/), from the
# seed corpus: any crash, sanitizer report or failed check of the harness
# fails the step, and the input that caused it is kept in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build"
cmake --build "$build" -j 4

corpus="$build/corpus"
mkdir -p "$corpus"
log="$build/fuzz.log"
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if command -v llvm-symbolizer >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

# The interpreter keeps what it allocates (caches, interned texts): leaks are
# not looked for.
status=0
"$build/fuzzCalls" -max_total_time=60 -timeout=20 -detect_leaks=0 -print_final_stats=1 \
    -artifact_prefix="$build/" "$corpus" fuzz/corpus >"$log" 2>&1 || status=$?

if (( status != 0 )); then
    cat "$log"
    echo "fuzzing failed (status $status); the input is in $build/"
    exit "$status"
fi
grep -aE '^(#[0-9]+[[:space:]]+DONE|stat::)' "$log" || true
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
units=$(sed -n 's/^#[0-9]*[[:space:]]*DONE .* corp: \([0-9]*\)\/.*/\1/p' "$log")
echo "fuzzing: ${executions} executions, corpus of ${units} inputs" \
     "($(ls "$corpus" | wc -l) new ones in $corpus)"
