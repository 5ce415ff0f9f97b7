#!/bin/sh
# X servers of their own started together: each run gets a display of its own, its clients get
# in with the run's cookie and no others do, and the command's exit status comes back.
# usage: with_xvfb_test.sh <with-xvfb.sh>
set -eu
wrapper=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/ecs-with-xvfb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=6
# Each run writes its display, then holds its server until every run has written one, so the
# displays compared were all in use at the same time.
hold='
glxinfo -B >/dev/null 2>&1 || { echo "no connection to $DISPLAY with the cookie" >&2; exit 11; }
if XAUTHORITY=/dev/null glxinfo -B >/dev/null 2>&1; then echo "$DISPLAY let in a client without the cookie" >&2; exit 12; fi
echo "$DISPLAY" >"$1/display.$2"
waited=0
while [ "$(ls "$1" | grep -c "^display\.")" -lt "$3" ]; do
    [ "$waited" -lt 600 ] || { echo "the other runs did not come up within 60 s" >&2; exit 13; }
    sleep 0.1; waited=$((waited + 1))
done'
pids=
for i in $(seq 1 $runs); do
    "$wrapper" sh -c "$hold" hold "$work" "$i" "$runs" &
    pids="$pids $!"
done
failures=0
for pid in $pids; do
    wait "$pid" || failures=$((failures + 1))
done
[ "$failures" -eq 0 ] || { echo "$failures of $runs runs failed" >&2; exit 1; }
distinct=$(cat "$work"/display.* | sort -u | wc -l)
[ "$distinct" -eq "$runs" ] || { echo "$runs runs at once shared displays: $(cat "$work"/display.* | tr '\n' ' ')" >&2; exit 1; }
status=0
"$wrapper" sh -c 'exit 7' || status=$?
[ "$status" -eq 7 ] || { echo "the command's status 7 came back as $status" >&2; exit 1; }
echo "$runs runs on displays $(cat "$work"/display.* | sort -u | tr '\n' ' ')"
