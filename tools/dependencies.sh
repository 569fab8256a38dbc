#!/usr/bin/env bash
# Installs the Debian packages Moonbrew builds on, when any is missing.
# Sourced by play.sh (the game's packages) and test.sh (the game's and the
# tests'); run as `tools/dependencies.sh package` it installs what making
# the .deb needs besides the game's.

# What building the game alone needs.
moonbrew_game_packages=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libbox2d-dev libsqlite3-dev nlohmann-json3-dev
)
# What the tests and benchmarks need besides: GoogleTest, Google Benchmark,
# the desktop's validators for the desktop entry and the metadata, and
# clang-format for the check that the sources are formatted.
moonbrew_test_packages=(
    libgtest-dev libbenchmark-dev
    desktop-file-utils appstream
    clang-format
)
# What `cpack -G DEB` needs besides: dpkg-shlibdeps reads the dependencies
# off the shared libraries the program links.
moonbrew_package_packages=(
    dpkg-dev file
)

# moonbrew_install_dependencies [game|test|package]: the game's packages,
# and for test or package also those.
moonbrew_install_dependencies() {
    local wanted=("${moonbrew_game_packages[@]}")
    case "${1:-game}" in
        game) ;;
        test) wanted+=("${moonbrew_test_packages[@]}") ;;
        package) wanted+=("${moonbrew_package_packages[@]}") ;;
        *) echo "moonbrew_install_dependencies: game, test or package, not '$1'" >&2; return 2 ;;
    esac
    local missing=()
    local package
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    moonbrew_install_dependencies "$@"
fi
