#!/usr/bin/env bash
# Installs each wheel that release/make.sh made into its own interpreter
# with pip and runs it there:
#
#     bash release/make.sh && bash release/check.sh [DIST]
#
# For each wheel (build-release/wheels.txt):
# - its METADATA is the sdist's PKG-INFO, and it holds the module and the
#   type stub;
# - pip install --no-index --only-binary :all: --find-links DIST picks it
#   among all the release's files and installs it into a fresh venv of its
#   interpreter (2.7, which has no venv: into a fresh user site), its module
#   the file that the build made, the stub beside it;
# - pip on that interpreter refuses every other wheel of the release: given
#   only those, it finds no distribution it can install;
# - the README's examples run against the installed module, imported from an
#   empty folder outside the source tree (release/readmeExamples.py), and
#   the build folder's Python suite too (release/runInstalled.py).
# The Windows wheels are checked in the Windows interpreters under Wine:
# release/checkWine.sh.  CALCULOSVARIOS_CI_JOBS (default 4) is the number of
# test modules run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

dist=$(cd "${1:-dist}" && pwd)
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios"
work="$root/build-release"
tool_python="$cache/release/tools/bin/python"
[[ -f "$work/wheels.txt" && -x "$tool_python" ]] || {
    echo "check: run release/make.sh first" >&2; exit 1; }
started=$SECONDS
# pip looks in the release's folders alone: no index, and no configuration or
# links of the machine's (PIP_FIND_LINKS and the like).
unset PIP_FIND_LINKS PIP_INDEX_URL PIP_EXTRA_INDEX_URL
export PIP_CONFIG_FILE=/dev/null PIP_DISABLE_PIP_VERSION_CHECK=1

# The venvs and user sites, outside the source tree.
installs="$cache/release/installed"
rm -rf "$installs"
mkdir -p "$installs"

status=0
failures=0
fail() {
    echo "check: FAIL ($1): $2"
    status=1
    failures=$((failures + 1))
}

# What every wheel holds: the sdist's metadata, the module and the stub.
"$tool_python" - "$dist" "$work/wheels.txt" <<'PYTHON' || status=1
import glob, os, sys, tarfile, zipfile
dist, listing = sys.argv[1:]
sdist, = glob.glob(os.path.join(dist, '*.tar.gz'))
with tarfile.open(sdist) as archive:
    pkg_info = archive.extractfile(archive.getmember(
        os.path.basename(sdist)[:-len('.tar.gz')] + '/PKG-INFO')).read()
failed = 0
for line in open(listing):
    name, wheel, module = line.split()[:3]
    with zipfile.ZipFile(os.path.join(dist, wheel)) as archive:
        names = archive.namelist()
        metadata = [n for n in names if n.endswith('.dist-info/METADATA')]
        held = sorted(n for n in names if '.dist-info/' not in n)
        problems = []
        if held != sorted([module, 'calculosVarios.pyi']):
            problems.append('it holds %s' % held)
        if len(metadata) != 1 or archive.read(metadata[0]) != pkg_info:
            problems.append("its METADATA is not the sdist's PKG-INFO")
    if problems:
        failed += 1
        print('check: FAIL (%s): %s' % (name, '; '.join(problems)))
print('check: %d wheels hold the module, the stub and the metadata of %s'
      % (sum(1 for _ in open(listing)) - failed, os.path.basename(sdist)))
sys.exit(1 if failed else 0)
PYTHON

# check_linux NAME WHEEL MODULE FOLDER PYTHON
check_linux() {
    local name=$1 wheel=$2 module=$3 folder=$4 python=$5
    local begun=$SECONDS place="$installs/$name" others="$work/others-$name" failures_before=$failures
    local installed run_env=() pip
    rm -rf "$place" "$others"
    if "$python" -c 'import venv' 2>/dev/null; then
        "$python" -m venv "$place" || { fail "$name" "no venv"; return; }
        pip=("$place/bin/python" -m pip)
        run_python="$place/bin/python"
    else
        # A user site of its own (PYTHONUSERBASE), which the interpreter reads.
        run_env=("PYTHONUSERBASE=$place")
        pip=(env "${run_env[@]}" "$python" -m pip)
        run_python=$python
    fi
    local log="$work/check-$name.log"
    # First, in the fresh place, the other wheels alone.
    mkdir -p "$others"
    local other
    for other in "$dist"/*.whl; do
        [[ "$(basename "$other")" == "$wheel" ]] || ln "$other" "$others/"
    done
    if "${pip[@]}" install --no-index --only-binary :all: --find-links "$others" \
            ${run_env:+--user} calculosVarios >"$log" 2>&1; then
        fail "$name" "pip installed one of the other wheels: $(tail -n 1 "$log")"
    elif ! grep -q 'No matching distribution found' "$log"; then
        cat "$log"
        fail "$name" "pip failed otherwise than by finding no wheel for it"
    fi

    if ! "${pip[@]}" install --no-index --only-binary :all: --find-links "$dist" \
            ${run_env:+--user} calculosVarios >>"$log" 2>&1; then
        cat "$log"
        fail "$name" "pip did not install $wheel"
        return
    fi
    local outside
    outside=$(mktemp -d)
    installed=$(cd "$outside" && env "${run_env[@]}" "$run_python" -c \
                'import calculosVarios, os; print(os.path.realpath(calculosVarios.__file__))')
    if [[ "$(basename "$installed")" != "$module" ]] ||
       ! cmp -s "$installed" "$folder/$module"; then
        fail "$name" "pip installed $installed, not the module of $wheel"
    fi
    [[ -f "$(dirname "$installed")/calculosVarios.pyi" ]] ||
        fail "$name" "no calculosVarios.pyi beside $installed"

    (cd "$outside" && env "${run_env[@]}" "$run_python" "$root/release/readmeExamples.py" \
        "$root/README.md") || fail "$name" "the README's examples"
    rmdir "$outside"
    cmake --build "$folder" -j "$jobs" >>"$log" 2>&1 || { cat "$log"; fail "$name" "the build of the suite's shims"; return; }
    local run_args=()
    for setting in "${run_env[@]}"; do
        run_args+=(--env "$setting")
    done
    "$tool_python" release/runInstalled.py "$folder" "$run_python" --jobs "$jobs" \
        "${run_args[@]}" || fail "$name" "the suite against the installed module"
    if (( failures == ${failures_before:-0} )); then
        echo "check: $name: $wheel installed, the others refused, the examples and the suite" \
             "passed ($((SECONDS - begun)) s)"
    fi
}

while read -r name wheel module folder python; do
    [[ -n "$python" ]] || continue
    echo "== check: $name ($python)"
    check_linux "$name" "$wheel" "$module" "$folder" "$python"
done <"$work/wheels.txt"

echo "check: the Linux wheels in $((SECONDS - started)) s"
exit "$status"
