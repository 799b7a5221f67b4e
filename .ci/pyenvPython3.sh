# Sourced by the steps that build for one Python 3 from pyenv's versions
# (10-sanitizers.sh, 20-fuzz.sh).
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
