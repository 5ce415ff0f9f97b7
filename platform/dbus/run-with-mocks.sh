#!/bin/bash
# Runs a command (by default `make run`) on a private system bus with the console's
# NetworkManager and remote-access mocks, NetworkManager seeded with a bridge console's network.
# Everything started here is stopped when the command ends.
#   platform/dbus/run-with-mocks.sh [command ...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:dir=$work</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/><allow user="*"/></policy></busconfig>
CONF
dbus-daemon --config-file="$work/system.conf" --nofork --print-address > "$work/address" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.1; done
DBUS_SYSTEM_BUS_ADDRESS="$(head -n1 "$work/address")"
export DBUS_SYSTEM_BUS_ADDRESS

/usr/bin/python3 -m dbusmock --system --template "$here/networkmanager_console.py" > "$work/nm.log" 2>&1 &
pids+=($!)
/usr/bin/python3 -m dbusmock --system --template "$here/pellix.py" \
    --parameters '{"host": "192.0.2.10", "fw_status": 0}' > "$work/pellix.log" 2>&1 &
pids+=($!)
has() { dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true; }
for _ in $(seq 150); do has org.freedesktop.NetworkManager && has com.velmora.Pellix && break; sleep 0.1; done
/usr/bin/python3 "$here/seed_console_network.py"

cd "$root"
if [ "$#" -eq 0 ]; then
    make run
else
    "$@"
fi
