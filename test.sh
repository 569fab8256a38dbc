#!/usr/bin/env bash
# Builds Moonbrew and runs every test twice: in the normal build (build/),
# and under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/);
# then installs the game of build/ into a staging folder and plays the
# installed program (tools/check-install.sh).
set -euo pipefail
cd "$(dirname "$0")"
source tools/dependencies.sh
moonbrew_install_dependencies test

tools/check-layers.sh
tools/format.sh --check

jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The tests that kill the real program at random moments measure what it got
# done in wall time: they run alone after the rest, so that a machine busy
# with the other tests cannot starve them.
alone='SaveDurabilityTest|StorePurchaseProgramTest'
run_tests() {
    (cd "$1" && ctest --output-on-failure -j"$jobs" -E "$alone" && ctest --output-on-failure -R "$alone")
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DMOONBREW_BENCH=ON -DMOONBREW_WERROR=ON
cmake --build build -j"$jobs"
run_tests build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMOONBREW_SANITIZE=ON -DMOONBREW_BENCH=OFF -DMOONBREW_WERROR=ON
cmake --build build-sanitize -j"$jobs"
run_tests build-sanitize

tools/check-install.sh build
