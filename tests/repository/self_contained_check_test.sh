#!/bin/sh
# The repository check run over small throw-away repositories: each line that reaches outside
# must fail it, each path that only looks alike must pass it.
# usage: self_contained_check_test.sh <check script>
set -eu
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/ecs-self-contained.XXXXXX")
trap 'rm -rf "$work"' EXIT
up=..
failures=0
# <expected: reaches|stays> <file in the fixture repository> <line>
while IFS='|' read -r expected file line; do
    [ -n "$expected" ] || continue
    repo="$work/case"
    rm -rf "$repo"
    mkdir -p "$repo/$(dirname "$file")"
    printf '%s\n' "$line" >"$repo/$file"
    git -C "$repo" init -q
    git -C "$repo" add -A
    status=0
    sh "$check" "$repo" >/dev/null 2>&1 || status=$?
    case "$expected:$status" in
    reaches:0) echo "not caught: $file: $line" >&2; failures=$((failures + 1)) ;;
    stays:0) ;;
    stays:*) echo "refused a path inside the tree: $file: $line" >&2; failures=$((failures + 1)) ;;
    esac
done <<CASES
reaches|tests/x/CMakeLists.txt|set(_logs \${CMAKE_SOURCE_DIR}/$up/shared/testdata/nmea)
reaches|fuzz/y/CMakeLists.txt|SEEDS \${CMAKE_SOURCE_DIR}/$up/elsewhere/seeds
reaches|README.md|ARGS="--replay $up/shared/testdata/nmea/a.log"
reaches|src/A.cpp|// see $up/shared/design/a.txt
reaches|scripts/a.sh|cat $up/shared/design/conventions.md
reaches|.ci/run|cp -r $up/shared/testdata .
stays|shared/source/common/A.cpp|const char* kSource = "$up/shared/source/common/A.cpp";
stays|tests/x/CMakeLists.txt|set(_logs \${ECS_TESTDATA_DIR}/nmea)
stays|tests/x/CMakeLists.txt|set(_here \${CMAKE_CURRENT_SOURCE_DIR}/$up/support)
stays|notes/a.md|$up/shared/testdata outside the checked folders
CASES
# A tree that is not a git checkout (an unpacked archive) is searched as files.
rm -rf "$work/case" && mkdir -p "$work/case/bench"
printf '%s\n' "path \${CMAKE_SOURCE_DIR}/$up/shared/testdata" >"$work/case/bench/CMakeLists.txt"
if sh "$check" "$work/case" >/dev/null 2>&1; then
    echo "not caught outside a git checkout" >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
