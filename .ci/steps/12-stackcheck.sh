#!/usr/bin/env bash
# The suite again on a module built with USE_STACKCHECK, as the interpreter's
# headers build it for 32-bit MSVC (-DCALCULOSVARIOS_STACKCHECK=ON): the way
# the module takes where the interpreter probes the C stack is compiled and
# run on every change, not only on Windows.  Any compiler warning fails the
# step.  The install tests are left out: they build copies of their own,
# without the definition.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-stackcheck
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
mkdir -p "$build"
log="$build/build.log"
cmake -S . -B "$build" -DCALCULOSVARIOS_STACKCHECK=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$log" 2>&1 \
    && cmake --build "$build" -j "$jobs" >>"$log" 2>&1 || { cat "$log"; exit 1; }
if grep -i 'warning' "$log"; then
    echo "stackcheck: the build has warnings (above)"
    exit 1
fi
# The definition reached every unit of the module (sources.txt).
missing=()
while read -r source; do
    [[ -n "$source" ]] || continue
    grep -q "\"command\": .* -DUSE_STACKCHECK .* -c $PWD/$source\"" "$build/compile_commands.json" \
        || missing+=("$source")
done <sources.txt
if (( ${#missing[@]} > 0 )); then
    echo "stackcheck: compiled without USE_STACKCHECK: ${missing[*]}"
    exit 1
fi
echo "stackcheck: USE_STACKCHECK in every unit of sources.txt"
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '^install\.'
