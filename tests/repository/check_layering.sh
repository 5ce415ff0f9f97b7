#!/bin/sh
# The shared code reaches the GUI root only from the GUI and the router, and never names the
# edition's GUI root: lists each file that does and fails when there is one.
# usage: check_layering.sh <repository root>
set -eu
root=$1
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    search() { git grep -l -F "$1" -- "$2" || true; }
else
    search() { grep -rl -F "$1" "$2" 2>/dev/null || true; }
fi
gui_root=$(search 'GuiBase.h' shared/source/common |
    grep -v -e '^shared/source/common/GUI/' -e '^shared/source/common/EventProcessorBase/' || true)
edition=$(search 'ECS/Gui.h' shared)
status=0
if [ -n "$gui_root" ]; then
    echo "shared code outside the GUI and the router that includes the GUI root:" >&2
    echo "$gui_root" >&2
    status=1
fi
if [ -n "$edition" ]; then
    echo "shared code that includes the edition's GUI root:" >&2
    echo "$edition" >&2
    status=1
fi
exit $status
