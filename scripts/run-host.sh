#!/usr/bin/env bash
# Starts ecs-host with the module; uses Xvfb when there is no display.
#   run-host.sh [<build dir>] [--demo-routes-db] [ecs-host arguments...]
# --demo-routes-db (off by default) starts a PostgreSQL server of the demonstration's own under
# the configuration root, keeps the routes in its database "routes_db" and gives the backup the
# same server through the libpq variables; the server stops when the console ends.
set -euo pipefail
build_dir=${1:-build}
shift || true
demo_routes_db=0
host_args=()
for arg in "$@"; do
  if [ "$arg" = "--demo-routes-db" ]; then demo_routes_db=1; else host_args+=("$arg"); fi
done
set -- ${host_args[@]+"${host_args[@]}"}
host="$build_dir/bin/ecs-host"
config_root=${ECS_RUN_CONFIG_ROOT:-$HOME/.local/share/ecs-host}
mkdir -p "$config_root"
# The demonstration's system root: a manual for the help page and the licence documents, the
# free-software licences taken from the texts Debian ships with the libraries.
system_root="$config_root/system/opt/velmora/zephra/share"
demo="$(dirname "$0")/../platform/host/demo"
mkdir -p "$system_root/help" "$system_root/licenses/Brisold"
cp -r "$demo/help/." "$system_root/help/"
cp "$demo/licenses/"* "$system_root/licenses/Brisold/"
copy_licence() { # <target name> <candidate source>...
  local name=$1; shift
  for source in "$@"; do
    if [ -r "$source" ]; then cp "$source" "$system_root/licenses/Brisold/$name"; return; fi
  done
}
copy_licence "02Лицензия Qt" /usr/share/doc/libqt5core5a/copyright
copy_licence "03Лицензия BOOST" /usr/share/doc/libboost-system1.74.0/copyright /usr/share/doc/libboost1.74-dev/copyright
copy_licence "04Лицензия BSD-3-Clause" /usr/share/common-licenses/BSD
copy_licence "07Лицензия шрифта Lato" /usr/share/doc/fonts-lato/copyright
# The loudspeaker volume program of the console's system image, as the tests have it.
sbin="$config_root/system/usr/local/sbin"
mkdir -p "$sbin"
[ -x "$sbin/paudio-volume" ] || cp "$(dirname "$0")/../platform/fakebin/paudio-volume" "$sbin/"
# The web view of the help page cannot use its sandbox when run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# A route along the bundled scenario's track, so that the demonstration can sail a voyage.
args=(--config-root "$config_root" --seed-route "$demo/routes/Tarnvik_approach.rtz" "$@")
if [ "$demo_routes_db" = 1 ]; then
  db_url=$(bash "$(dirname "$0")/demo-routes-db.sh" start "$config_root/routes-db")
  # The password and the server's place reach the routes store and the backup's database
  # tools through libpq's variables, never on a command line.
  PGPASSWORD=$(cat "$config_root/routes-db/password")
  PGHOST=127.0.0.1
  PGPORT=$(cat "$config_root/routes-db/port")
  PGUSER=ecs
  export PGPASSWORD PGHOST PGPORT PGUSER
  args+=(--routes-db "$db_url")
  status=0
  if [ -z "${DISPLAY:-}" ]; then
    bash "$(dirname "$0")/with-xvfb.sh" "$host" "${args[@]}" || status=$?
  else
    "$host" "${args[@]}" || status=$?
  fi
  bash "$(dirname "$0")/demo-routes-db.sh" stop "$config_root/routes-db" || true
  exit "$status"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/with-xvfb.sh" "$host" "${args[@]}"
fi
exec "$host" "${args[@]}"
