#!/usr/bin/env bash
# The suite again on a module built with USE_STACKCHECK, as the interpreter's
# headers build it for 32-bit MSVC (-DCALCULOSVARIOS_STACKCHECK=ON): the way
# the module takes where the interpreter probes the C stack is compiled and
# run on every change, not only on Windows.  With Python 2.7
# (build-stackcheck), then with 3.11 (else the newest of 3.10 to 3.8) and
# 3.13 from pyenv's versions (build-stackcheck-py311 ...; a version absent is
# said to be skipped).  Any compiler warning fails the step.  The install
# tests are left out: they build copies of their own, without the
# definition.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/pyenvPython3.sh
source .ci/buildModule.sh

jobs=${CALCULOSVARIOS_CI_JOBS:-4}

# stackcheck BUILD [CMAKE ARGUMENTS...]
stackcheck() {
    local build=$1
    shift
    build_module stackcheck "$build" -DCALCULOSVARIOS_STACKCHECK=ON \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" || exit 1
    # The definition reached every unit of the module (sources.txt).
    local missing=() source
    while read -r source; do
        [[ -n "$source" ]] || continue
        grep -q "\"command\": .* -DUSE_STACKCHECK .* -c $PWD/$source\"" "$build/compile_commands.json" \
            || missing+=("$source")
    done <sources.txt
    if (( ${#missing[@]} > 0 )); then
        echo "stackcheck: compiled without USE_STACKCHECK ($build): ${missing[*]}"
        exit 1
    fi
    echo "stackcheck: USE_STACKCHECK in every unit of sources.txt ($build)"
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '^install\.'
}

stackcheck build-stackcheck

stackcheck_python3() {
    stackcheck "build-stackcheck-py3$1" -DPython3_EXECUTABLE="$2"
}
with_faulting_python3s stackcheck_python3
echo "stackcheck: Python 3 skipped (none in $pyenv_root/versions with its headers): ${python3_skipped[*]:-none}"
