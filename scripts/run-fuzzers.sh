#!/usr/bin/env bash
# Runs every harness built by `make fuzz` for a number of inputs, over a fresh corpus copied
# from its seeds. Usage: run-fuzzers.sh <build-dir> <runs> [harness-name ...]
set -euo pipefail
build="${1:-build-fuzz}"; runs="${2:-100000}"; shift 2 || true
bin="$build/fuzz/bin"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$bin"/*.seeds; do [ -e "$f" ] && names+=("$(basename "$f" .seeds)"); done
fi
status=0
for name in "${names[@]}"; do
  corpus="$build/fuzz/corpus/$name"; mkdir -p "$corpus"
  while IFS= read -r seed; do
    [ -z "$seed" ] && continue
    if [ -d "$seed" ]; then find "$seed" -type f -exec cp -t "$corpus" {} +; elif [ -f "$seed" ]; then cp "$seed" "$corpus"
    else echo "$name: no seed $seed" >&2; status=1; fi
  done < "$bin/$name.seeds"
  echo "== $name: $runs runs"
  if ! "$bin/$name" -runs="$runs" -print_final_stats=1 -artifact_prefix="$build/fuzz/$name-" "$corpus" 2>"$build/fuzz/$name.log"; then
    echo "$name: FINDING, see $build/fuzz/$name.log"; status=1
  fi
  grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$build/fuzz/$name.log" || tail -3 "$build/fuzz/$name.log"
done
exit $status
