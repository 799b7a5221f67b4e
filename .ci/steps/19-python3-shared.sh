#!/usr/bin/env bash
# The README's test command again with each of the shared Python 3 builds of
# ../shared/python3 that are newer than the machines' own: 3.14, 3.15, and
# the free-threaded 3.14t and its debug build 3.14td, both run without the
# GIL (PYTHON_GIL=0).  Each archive is unpacked once into a cache folder
# outside the clone (again only when it changed), each interpreter gets a
# build folder of its own (build-py314, build-py315, build-py314t,
# build-py314td).  Where ../shared/python3 or one of its archives is absent
# (a user's clone) that interpreter is skipped, and said so.  Any compiler
# warning fails the step, as does any failed test.  CALCULOSVARIOS_CI_JOBS
# (default 4) is the -j of the build and of ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."

shared=../shared/python3
if [[ ! -d "$shared" ]]; then
    echo "python3-shared: skipped: $shared (the shared Python 3.14 and 3.15 builds) is not there"
    exit 0
fi
jobs=${CALCULOSVARIOS_CI_JOBS:-4}
cache="${XDG_CACHE_HOME:-$HOME/.cache}/calculosVarios/py3"
mkdir -p "$cache"

source .ci/unpack.sh
source .ci/buildModule.sh

# archive (below $shared), interpreter (below its folder), build folder, the
# environment that the suite runs in.
interpreters=(
    "python3.14-x86_64 bin/python3.14 build-py314 -"
    "python3.15-x86_64 bin/python3.15 build-py315 -"
    "python3.14t-x86_64 bin/python3.14t build-py314t PYTHON_GIL=0"
    "python3.14td-x86_64 bin/python3.14td build-py314td PYTHON_GIL=0"
)

status=0
ran=()
skipped=()
for entry in "${interpreters[@]}"; do
    read -r name program build environment <<<"$entry"
    archive="$shared/$name.tar.xz"
    if [[ ! -f "$archive" ]]; then
        echo "python3-shared: $name skipped: $archive is not there"
        skipped+=("$name")
        continue
    fi
    unpack "$archive" "$cache"
    python="$cache/$name/$program"
    settings=()
    [[ "$environment" == - ]] || settings=("$environment")
    begun=$SECONDS
    echo "== python3-shared: $("$python" -c 'import sys, sysconfig
print(sys.version.split()[0] + (" free-threaded" if sysconfig.get_config_var("Py_GIL_DISABLED")
                                else "") + (" debug" if hasattr(sys, "gettotalrefcount") else ""))' \
        2>/dev/null || echo "$name") ($python) in $build${settings[*]:+, ${settings[*]}}"
    built=0
    build_module "python3-shared ($name)" "$build" -DPython3_EXECUTABLE="$python" || built=$?
    if (( built != 0 )); then
        status=1
        (( built == 2 )) || continue
    fi
    env "${settings[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1
    echo "python3-shared: $name done in $((SECONDS - begun)) s"
    ran+=("$name")
done
echo "python3-shared: ran ${ran[*]:-none}; skipped ${skipped[*]:-none}"
exit "$status"
