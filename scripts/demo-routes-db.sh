#!/usr/bin/env bash
# The demonstration's routes database server: PostgreSQL 15 over a data directory of its own,
# listening on a free loopback port, the superuser "ecs" with a password made at the first
# start (kept readable only by its owner), password authentication over TCP.
#   demo-routes-db.sh start <dir>   prints the database URL (postgresql://ecs@127.0.0.1:<port>/routes_db)
#   demo-routes-db.sh stop <dir>
# <dir> keeps the password and the port. The server refuses to run as root: run as root, the
# server's own files lie where the postgres user can reach them, below its home, one directory
# for each <dir>.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?directory}
bin=/usr/lib/postgresql/15/bin
if [ "$(id -u)" -eq 0 ]; then
  server="$(getent passwd postgres | cut -d: -f6)/ecs-demo-routes-db-$(printf %s "$dir" | sha1sum | cut -c1-12)"
  as_server() { runuser -u postgres -- "$@"; }
else
  server="$dir/server"
  as_server() { "$@"; }
fi
case "$action" in
  start)
    mkdir -p "$dir"
    chmod 700 "$dir"
    if [ ! -s "$dir/password" ]; then
      (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$dir/password")
    fi
    # The unix socket trusts whoever reaches it: only the server's owner may.
    mkdir -p "$server"
    chmod 700 "$server"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$server"; fi
    if [ ! -f "$server/data/PG_VERSION" ]; then
      (umask 077; cp "$dir/password" "$server/pwfile")
      if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$server/pwfile"; fi
      as_server "$bin/initdb" -D "$server/data" -U ecs --pwfile="$server/pwfile" --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --no-locale --no-instructions > "$dir/initdb.log" 2>&1
      rm -f "$server/pwfile"
    fi
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    echo "$port" > "$dir/port"
    as_server "$bin/pg_ctl" -D "$server/data" -w -t 60 -l "$server/server.log" \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$server" start > /dev/null
    if ! as_server "$bin/psql" -h "$server" -p "$port" -U ecs -d postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = 'routes_db'" | grep -q 1; then
      as_server "$bin/createdb" -h "$server" -p "$port" -U ecs routes_db
    fi
    echo "postgresql://ecs@127.0.0.1:$port/routes_db"
    ;;
  stop)
    if [ -f "$server/data/postmaster.pid" ]; then
      as_server "$bin/pg_ctl" -D "$server/data" -m fast -w stop > /dev/null
    fi
    ;;
  *)
    echo "usage: $0 start|stop <dir>" >&2
    exit 2
    ;;
esac
