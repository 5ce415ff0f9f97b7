#!/usr/bin/env bash
# Runs a command in a private mount namespace with tmpfs volumes standing in for USB sticks,
# so that the media list and the file system behave as with real removable media and nothing
# outside the namespace is touched. Needs no root: an unprivileged user gets a user namespace.
#
#   with-test-media.sh <command> [args...]
#       Mounts, under a fresh system root, media/stick (roomy), media/tiny (64 KiB) and
#       media/readonly (read-only), exports ECS_SYSTEM_ROOT to that root and ECS_TEST_MEDIA to
#       its media directory, runs the command and removes the root afterwards.
#   with-test-media.sh --run [make run arguments...]
#       Mounts one roomy volume at <config root>/system/media/STICK (the system root that
#       `make run` gives the console) and starts `make run` inside the namespace.
set -euo pipefail

if [ -z "${ECS_TEST_MEDIA_INSIDE:-}" ]; then
  export ECS_TEST_MEDIA_INSIDE=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -m --propagation private "$0" "$@"
  fi
  exec unshare -rm --propagation private "$0" "$@"
fi
unset ECS_TEST_MEDIA_INSIDE

if [ "${1:-}" = "--run" ]; then
  shift
  here=$(cd "$(dirname "$0")/../.." && pwd)
  config_root=${ECS_RUN_CONFIG_ROOT:-$HOME/.local/share/ecs-host}
  stick="$config_root/system/media/STICK"
  mkdir -p "$stick"
  mount -t tmpfs -o size=256m,mode=0777 stick "$stick"
  echo "Test medium mounted at $stick (gone when the console ends)"
  cd "$here"
  exec make run "$@"
fi

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [args...] | --run [make run arguments...]" >&2
  exit 2
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/ecs-media.XXXXXX")
cleanup() {
  umount "$root/media/stick" "$root/media/tiny" "$root/media/readonly" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root/media/stick" "$root/media/tiny" "$root/media/readonly"
mount -t tmpfs -o size=64m,mode=0777 stick "$root/media/stick"
mount -t tmpfs -o size=64k,mode=0777 tiny "$root/media/tiny"
mount -t tmpfs -o size=1m,mode=0777 readonly "$root/media/readonly"
mount -o remount,ro "$root/media/readonly"
export ECS_SYSTEM_ROOT="$root"
export ECS_TEST_MEDIA="$root/media"
status=0
"$@" || status=$?
exit $status
