#!/usr/bin/env bash
# Fails when a file includes what its layer may not use: only src/platform
# includes SDL2, Box2D or SQLite, and each layer includes only the layers
# beneath it (see the Layout in README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
forbid() { # forbid LAYER PATTERN WHAT
    local hits
    hits=$(grep -rnE "^#include [<\"]($2)" "src/$1" 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "src/$1 may not include $3:"
        echo "$hits"
        status=1
    fi
}

bare='SDL|box2d/|sqlite3'
for layer in state audio shell journey lab shop achievements content autopilot; do
    forbid "$layer" "$bare" "SDL2, Box2D or SQLite directly"
done
forbid main.cpp "$bare" "SDL2, Box2D or SQLite directly"
forbid platform '"(state|audio|shell|journey|lab|shop|achievements|content|autopilot)/' "the game"
forbid state '"(audio|shell|journey|lab|shop|achievements|content|autopilot)/' "the game's upper layers"
forbid audio '"(state|shell|journey|lab|shop|achievements|content|autopilot)/' "the game"
for layer in shell journey lab shop achievements; do
    forbid "$layer" '"(audio|content|autopilot)/' "content, audio or the autopilot"
done
forbid content '"autopilot/' "the autopilot"
[ "$status" -eq 0 ] && echo "layers: every include is allowed"
exit "$status"
