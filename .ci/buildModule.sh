# Sourced by the steps that build the module for one interpreter each
# (12-stackcheck.sh, 16-python3.sh, 17-debian-python3.sh, 19-python3-shared.sh,
# 19-python3-tsan.sh).
#
# build_module WHO BUILD [CMAKE ARGUMENTS...]: configures and builds the module
# in BUILD with -j $jobs, the output in BUILD/build.log.  Returns 0 for a clean
# build; 1 when it failed (the log printed); 2 when it built with warnings
# (printed), which fail the step but leave a module to test.  WHO begins the
# step's lines.
build_module() {
    local who=$1 build=$2
    shift 2
    mkdir -p "$build"
    local log="$build/build.log"
    if ! { cmake -S . -B "$build" "$@" && cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
        cat "$log"
        echo "$who: FAIL: the build failed"
        return 1
    fi
    if grep -i 'warning' "$log"; then
        echo "$who: FAIL: the build has warnings (above)"
        return 2
    fi
}
