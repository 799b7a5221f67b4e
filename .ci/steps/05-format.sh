#!/usr/bin/env bash
# Every C and C++ file of the project laid out as .clang-format says: the
# step shows what clang-format would change, and fails if anything.  Fix a
# file with `clang-format -i FILE` (the same major version: layouts differ
# between versions).
set -euo pipefail
cd "$(dirname "$0")/../.."

version=14
format=$(command -v "clang-format-$version" || command -v clang-format || true)
if [[ -z "$format" ]]; then
    echo "format: installing clang-format"
    sudo=()
    (( EUID == 0 )) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq clang-format >/dev/null
    format=$(command -v "clang-format-$version" || command -v clang-format)
fi
if ! "$format" --version | grep -q "version $version\."; then
    echo "format: $("$format" --version) is not clang-format $version, whose layout .clang-format is tuned to"
    exit 1
fi

mapfile -t files < <(git ls-files -- '*.c' '*.h' '*.cpp' '*.hpp' '*.cc')
lines=0
unformatted=0
for file in "${files[@]}"; do
    if ! changes=$(diff -u --label "$file" --label "$file (clang-format)" \
                       "$file" <("$format" --style=file "$file")); then
        echo "$changes"
        unformatted=$((unformatted + 1))
        lines=$((lines + $(grep -c '^-' <<<"$changes") - 1))  # less the header line
    fi
done
if (( unformatted > 0 )); then
    echo "format: $lines lines in $unformatted of ${#files[@]} C/C++ files differ from .clang-format"
    exit 1
fi
echo "format: all ${#files[@]} C/C++ files as .clang-format lays them out"
