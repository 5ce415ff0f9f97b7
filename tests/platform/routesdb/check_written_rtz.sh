#!/bin/sh
# Checks the one RTZ or RTZP file in a directory with programs that are not the ones that
# wrote it: xmllint against the schema of the file's namespace, unzip for a package.
# usage: check_written_rtz.sh <directory> <schema directory>
set -eu
dir=$1
schemas=$2
set -- "$dir"/*
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "expected exactly one written file in $dir" >&2
    exit 1
fi
file=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case "$file" in
*.rtzp)
    unzip -l "$file"
    entry=$(basename "$file" .rtzp).rtz
    unzip -p "$file" "$entry" >"$tmp/entry.rtz"
    if [ ! -s "$tmp/entry.rtz" ]; then
        echo "no entry $entry in $file" >&2
        exit 1
    fi
    file=$tmp/entry.rtz
    ;;
esac
ns=$(grep -o 'http://www\.cirm\.org/RTZ/1/[012]' "$file" | head -n 1 || true)
case "$ns" in
*/1/0) version=1_0 ;;
*/1/1) version=1_1 ;;
*/1/2) version=1_2 ;;
*)
    echo "no RTZ namespace in $file" >&2
    exit 1
    ;;
esac
xmllint --noout --schema "$schemas/RTZ Schema version $version.xsd" "$file"
