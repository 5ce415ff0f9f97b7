#!/bin/sh
# The layering check run over small throw-away repositories: each include that crosses the
# layers must fail it, each one where it belongs must pass it.
# usage: layering_check_test.sh <check script>
set -eu
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/ecs-layering.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
# <expected: crosses|stays> <file in the fixture repository> <line>
while IFS='|' read -r expected file line; do
    [ -n "$expected" ] || continue
    repo="$work/case"
    rm -rf "$repo"
    mkdir -p "$repo/$(dirname "$file")"
    printf '%s\n' "$line" >"$repo/$file"
    git -C "$repo" init -q
    git -C "$repo" add -A
    status=0
    sh "$check" "$repo" >/dev/null 2>&1 || status=$?
    case "$expected:$status" in
    crosses:0) echo "not caught: $file: $line" >&2; failures=$((failures + 1)) ;;
    stays:0) ;;
    stays:*) echo "refused an include where it belongs: $file: $line" >&2; failures=$((failures + 1)) ;;
    esac
done <<CASES
crosses|shared/source/common/Vessel/OwnShip.cpp|#include "GUI/GuiBase.h"
crosses|shared/source/common/app/App.cpp|#include "GUI/GuiBase.h"
crosses|shared/source/common/GUI/SceneControls/VLMWindow.cpp|#include "ECS/Gui.h"
crosses|shared/source/common/Settings/AppChartSceneAccess.cpp|#include "ECS/Gui.h"
stays|shared/source/common/GUI/Other/commonmodel.cpp|#include "GUI/GuiBase.h"
stays|shared/source/common/EventProcessorBase/EventProcessorBase.cpp|#include "GUI/GuiBase.h"
stays|src/ECS/Gui.cpp|#include "ECS/Gui.h"
stays|tests/shared/source/common/GUI/GuiRootTest.cpp|#include "ECS/Gui.h"
CASES
[ "$failures" -eq 0 ]
