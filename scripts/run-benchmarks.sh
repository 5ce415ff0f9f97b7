#!/usr/bin/env bash
# Runs every benchmark executable of a build.
set -euo pipefail
build_dir=${1:-build-bench}
status=0
for b in "$build_dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [[ "$(basename "$b")" == *_window ]]; then
    bash "$(dirname "$0")/with-xvfb.sh" "$b" || status=1
  else
    QT_QPA_PLATFORM=offscreen "$b" || status=1
  fi
done
exit $status
