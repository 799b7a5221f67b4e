#!/usr/bin/env bash
# Coverage-guided fuzzing of both functions (fuzz/), from the seed corpus: a
# minute with Python 2.7, then with each Python 3.8 to 3.13 that pyenv holds
# (with its headers; a version absent is said to be skipped), a minute with
# 3.11 (the last whose errors chain to the handled exception at once, which
# allocates) and 3.13, 20 seconds with the others.  On Python 3 the harness
# has the interpreter take every object from malloc, as PYTHONMALLOC=malloc
# does: pymalloc would hide a use after free from AddressSanitizer.
# Any crash, sanitizer report or failed check of the harness fails the step,
# and the input that caused it is kept in the build folder (build-fuzz,
# build-fuzz-py38 ...).
set -euo pipefail
cd "$(dirname "$0")/../.."

export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if command -v llvm-symbolizer >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

# fuzz BUILD SECONDS [CMAKE ARGUMENTS...]
fuzz() {
    local build=$1 seconds=$2
    shift 2
    CC=clang CXX=clang++ cmake -S fuzz -B "$build" "$@" >/dev/null
    cmake --build "$build" -j 4 >/dev/null
    local corpus="$build/corpus"
    mkdir -p "$corpus"
    local log="$build/fuzz.log"
    # The interpreter keeps what it allocates (caches, interned texts):
    # leaks are not looked for.
    local status=0
    "$build/fuzzCalls" -max_total_time="$seconds" -timeout=20 -detect_leaks=0 \
        -print_final_stats=1 -artifact_prefix="$build/" "$corpus" fuzz/corpus >"$log" 2>&1 ||
        status=$?
    if (( status != 0 )); then
        cat "$log"
        echo "fuzzing failed (status $status); the input is in $build/"
        exit "$status"
    fi
    grep -aE '^(#[0-9]+[[:space:]]+DONE|stat::)' "$log" || true
    local executions units
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    units=$(sed -n 's/^#[0-9]*[[:space:]]*DONE .* corp: \([0-9]*\)\/.*/\1/p' "$log")
    echo "fuzzing ($build): ${executions} executions, corpus of ${units} inputs" \
         "($(ls "$corpus" | wc -l) new ones in $corpus)"
}

fuzz build-fuzz 60

source .ci/pyenvPython3.sh
skipped=()
for minor in 8 9 10 11 12 13; do
    python=$(pyenv_python3 "$minor")
    if [[ -z "$python" ]]; then
        skipped+=("3.$minor")
        continue
    fi
    seconds=20
    [[ "$minor" != 11 && "$minor" != 13 ]] || seconds=60
    fuzz "build-fuzz-py3$minor" "$seconds" -DPython3_EXECUTABLE="$python"
done
echo "fuzzing: Python 3 versions skipped: ${skipped[*]:-none}"
