#!/usr/bin/env bash
# Clean configure, build and test of a source tree in a temporary directory, as `make test` does it,
# with the wall and CPU time of each phase, the ten slowest translation units and the time per line.
#
#   scripts/build-profile.sh [-j N] [-s SOURCE_DIR] [-c CCACHE_DIR] [-k]
#
#   -j N   parallel jobs for the build (default: the cores this process may run on, so
#          `taskset -c 0,1 scripts/build-profile.sh` measures two cores); ctest runs as many tests at
#          once as `make check` runs for N jobs (`make test-jobs JOBS=N`)
#   -s     the tree to measure (default: this repository); older trees without `make test-config`
#          are configured as their `make test` did it (RelWithDebInfo)
#   -c     a ccache directory to use as it is (a warm cache); by default a new, empty one in the
#          temporary directory, so the figure is the cold-cache one. CCACHE_DISABLE=1 turns ccache off.
#   -k     keep the temporary directory
set -euo pipefail

jobs=$(nproc)
src=$(cd "$(dirname "$0")/.." && pwd)
cache_dir=""
keep=0
while getopts "j:s:c:k" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    s) src=$(cd "$OPTARG" && pwd) ;;
    c) cache_dir=$OPTARG ;;
    k) keep=1 ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done

work=$(mktemp -d /tmp/ecs-build-profile.XXXXXX)
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi
build="$work/build"
export CCACHE_DIR=${cache_dir:-$work/ccache}
mkdir -p "$CCACHE_DIR"
ccache_on=0
if command -v ccache >/dev/null && [ -z "${CCACHE_DISABLE:-}" ]; then
  ccache_on=1
  ccache -z >/dev/null
fi

# shellcheck disable=SC2207
config=($(make -s --no-print-directory -C "$src" test-config 2>/dev/null || echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo"))
# ctest's jobs as `make check` has them for this many build jobs (older trees: the same number).
test_jobs=$(make -s --no-print-directory -C "$src" test-jobs JOBS="$jobs" 2>/dev/null || echo "$jobs")

TIMEFORMAT="%R %U %S"
phase() {  # phase <name> <command...>: runs it, logs to $work/<name>.log, prints wall and CPU seconds
  local name=$1 t rc=0
  shift
  { t=$( { time "$@" >"$work/$name.log" 2>&1; } 2>&1 ); } || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$name failed (exit $rc); last lines of $work/$name.log:" >&2
    tail -n 30 "$work/$name.log" >&2
    keep=1; trap - EXIT
    exit "$rc"
  fi
  read -r real user sys <<<"$t"
  printf '%-10s wall %7.1f s   cpu %7.1f s\n' "$name" "$real" "$(echo "$user + $sys" | bc)"
  echo "$real $(echo "$user + $sys" | bc)" >"$work/$name.time"
}

count_lines() {  # count_lines <pattern...>: lines of the tracked files matching the patterns
  git -C "$src" ls-files -z -- "$@" | (cd "$src" && xargs -0 cat 2>/dev/null) | wc -l
}
cpp_lines=$(count_lines '*.cpp' '*.h')
qml_lines=$(count_lines '*.qml' '*.js')

echo "tree       $src ($(git -C "$src" rev-parse --short HEAD 2>/dev/null || echo '?'))"
echo "jobs       $jobs ($test_jobs tests) on cores $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')   load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "configure  ${config[*]}   ccache $([ $ccache_on -eq 1 ] && echo "on, $CCACHE_DIR" || echo off)"
echo "lines      C++ $cpp_lines   QML/JS $qml_lines"

phase configure cmake -S "$src" -B "$build" -G Ninja "${config[@]}"
phase build cmake --build "$build" -j "$jobs"
phase test env -C "$build" QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$test_jobs"

read -r creal ccpu <"$work/configure.time"
read -r breal bcpu <"$work/build.time"
read -r treal tcpu <"$work/test.time"
total=$(echo "$creal + $breal + $treal" | bc)
lines=$((cpp_lines + qml_lines))
printf 'total      wall %7.1f s   cpu %7.1f s   %s\n' "$total" "$(echo "$ccpu + $bcpu + $tcpu" | bc)" \
  "$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/test.log" || echo '?')"
printf 'per line   wall %.2f ms   (%d lines of C++ and QML/JS)\n' "$(echo "$total * 1000 / $lines" | bc -l)" "$lines"

echo "ten slowest steps (.ninja_log, s):"
# sed reads the list to its end: head would close the pipe early, and under pipefail the sort's
# broken pipe would end the script before the split.
# .ninja_log v5: start end mtime output hash; a step that was re-run appears again later.
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%8.1f  %s\n", t[o], o }' \
  "$build/.ninja_log" | sort -rn | sed -n '1,10p'
awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ { n++; s += ($2 - $1) / 1000 } END { printf "compile    %d units, %.0f s summed\n", n, s }' \
  "$build/.ninja_log"
# Where the compile time goes: the steps' outputs by the part of the tree they build.
awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ {
    part = "other"
    if ($4 ~ /^tests\//) part = "tests"
    else if ($4 ~ /^platform\//) part = "stand-ins"
    else if ($4 ~ /^(shared|src|interfaces)\//) part = "module"
    else if ($4 ~ /^(bench|fuzz)\//) part = "bench/fuzz"
    t[part] += ($2 - $1) / 1000; n[part]++
  } END { for (p in t) printf "split      %-10s %6.0f s in %d units\n", p, t[p], n[p] }' "$build/.ninja_log" | sort -k3 -rn
if [ $ccache_on -eq 1 ]; then
  ccache -s | grep -E '^ *(Hits|Misses|Uncacheable)' | sed 's/^ */ccache     /'
fi
if [ "$keep" -eq 1 ]; then echo "kept       $work"; fi
