#!/usr/bin/env bash
# Builds Moonbrew if needed and plays it. Options are passed to the game,
# for example: ./play.sh --fullscreen, or ./play.sh --autopilot.
set -euo pipefail
cd "$(dirname "$0")"
source tools/dependencies.sh
moonbrew_install_dependencies game

# A new build folder builds the game alone, from the game's own libraries; one
# already configured (a developer's, with the tests) keeps its settings.
if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build > /dev/null
else
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF > /dev/null
fi
cmake --build build -j"$(nproc)" --target moonbrew
exec build/moonbrew "$@"
