#!/usr/bin/env bash
# Builds Moonbrew if needed and plays it. Options are passed to the game,
# for example: ./play.sh --fullscreen, or ./play.sh --autopilot.
set -euo pipefail
cd "$(dirname "$0")"
source tools/dependencies.sh
moonbrew_install_dependencies

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target moonbrew
exec build/moonbrew "$@"
