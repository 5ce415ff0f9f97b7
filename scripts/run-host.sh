#!/usr/bin/env bash
# Starts ecs-host with the module; uses Xvfb when there is no display.
set -euo pipefail
build_dir=${1:-build}
shift || true
host="$build_dir/bin/ecs-host"
config_root=${ECS_RUN_CONFIG_ROOT:-$HOME/.local/share/ecs-host}
mkdir -p "$config_root"
args=(--config-root "$config_root" "$@")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$host" "${args[@]}"
fi
exec "$host" "${args[@]}"
