#!/bin/sh
# Fails when a tracked file of the build, the tests, the tools or the code reaches outside the
# repository for data: the team folder beside a development checkout is not there in a clone.
# usage: check_self_contained.sh <repository root>
set -eu
root=$1
# Written in pieces so that this file does not name what it looks for.
up='\.\.'
pattern="${up}/shared/(testdata|spec|design)|\\\$\\{CMAKE_SOURCE_DIR\\}/${up}"
set -- CMakeLists.txt Makefile cmake tests fuzz bench scripts platform interfaces shared src resources .ci README.md
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    found=$(git grep -I -n -E "$pattern" -- "$@" || true)
else
    found=$(grep -r -I -n -E "$pattern" "$@" 2>/dev/null || true)
fi
if [ -n "$found" ]; then
    echo "files that read from outside $root:" >&2
    echo "$found" >&2
    exit 1
fi
echo "nothing reaches outside $root"
