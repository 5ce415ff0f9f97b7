#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb picks a free display number itself and
# reports it (-displayfd), so runs started together never race for one, and the server admits
# only clients holding the cookie of this run's own authority file.
#   with-xvfb.sh <command> [args...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/ecs-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

auth="$dir/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server reads every entry of its authority file whatever display it names; the clients'
# entry for the number the server chose is added once that number is known.
: >"$auth"
xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 1920x1080x24 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
# The server writes its number once it listens; if it dies first the pipe closes empty.
display=
read -r -t 60 display <"$dir/display" || true
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not report a display within 60 s:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$display" XAUTHORITY="$auth"
status=0
"$@" || status=$?
exit $status
