# Sourced by the steps that build for one Python 3 from pyenv's versions
# (10-sanitizers.sh, 12-stackcheck.sh, 20-fuzz.sh; release/make.sh).
#
# pyenv_python3 MINOR: prints the newest patch release of Python 3.MINOR in
# pyenv's versions that has its headers, or nothing.
if command -v pyenv >/dev/null; then
    pyenv_root=$(pyenv root)
else
    pyenv_root=${PYENV_ROOT:-$HOME/.pyenv}
fi

pyenv_python3() {
    local python
    python=$(ls -d "$pyenv_root"/versions/3."$1".*/bin/python3 2>/dev/null | sort -V -r | head -1)
    if [[ -n "$python" ]] &&
       "$python" -c 'import os, sys, sysconfig
sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")))' 2>/dev/null; then
        echo "$python"
    fi
}

# with_faulting_python3s COMMAND...: runs COMMAND... MINOR PYTHON with Python
# 3.11, else the newest of 3.10 to 3.8 (the versions whose errors chain to
# the handled exception at once, which allocates), and with 3.13, those that
# pyenv holds; python3_skipped names the versions of which it holds none.
with_faulting_python3s() {
    local minors minor python
    python3_skipped=()
    for minors in "11 10 9 8" "13"; do
        python=""
        for minor in $minors; do
            python=$(pyenv_python3 "$minor")
            [[ -z "$python" ]] || break
        done
        if [[ -z "$python" ]]; then
            python3_skipped+=("$(sed 's/\([0-9]*\)/3.\1/g; s/ / or /g' <<<"$minors")")
            continue
        fi
        "$@" "$minor" "$python"
    done
}
