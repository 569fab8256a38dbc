#!/usr/bin/env bash
# The game as a user installs it. The files a clean clone has (as they are in
# this checkout) are built in Release into a folder of their own and installed
# into a staging folder; the copy and its build are deleted, so nothing of the
# tree is left to lean on. The installed program, started from another folder
# with no MOONBREW_ASSETS, must then say its version and draw its own art and
# font: its log has no missing picture or font, and its screenshots differ
# from those of a run whose MOONBREW_ASSETS names an empty folder (which also
# shows that the variable still overrides). Run by test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${MOONBREW_JOBS:-$(nproc)}

work=$(mktemp -d "${TMPDIR:-/tmp}/moonbrew-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-install: $*" >&2
    exit 1
}

mkdir "$work/source"
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2> /dev/null | tar -xf - -C "$work/source"
# As a user or a packager configures it.
cmake -S "$work/source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$work/build.log" 2>&1 ||
    fail "configuring failed: $(cat "$work/build.log")"
cmake --build "$work/build" -j"$jobs" > "$work/build.log" 2>&1 || fail "building failed: $(cat "$work/build.log")"
cmake --install "$work/build" --prefix "$work/stage" > /dev/null
rm -rf "$work/source" "$work/build"

program="$work/stage/bin/moonbrew"
for file in share/applications/org.moonbrew.Moonbrew.desktop share/metainfo/org.moonbrew.Moonbrew.metainfo.xml \
    share/icons/hicolor/scalable/apps/moonbrew.svg share/man/man6/moonbrew.6.gz share/doc/moonbrew/copyright \
    share/moonbrew/art/witch_fly_1.svg share/moonbrew/fonts/Quicksand-Bold.ttf; do
    [ -f "$work/stage/$file" ] || fail "the installation has no $file"
done
exec_command=$(sed -n 's/^Exec=//p' "$work/stage/share/applications/org.moonbrew.Moonbrew.desktop")
[ -x "$work/stage/bin/${exec_command%% *}" ] || fail "the desktop entry starts '$exec_command', which is not installed"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
version=$(env -u MOONBREW_ASSETS "$program" --version) || fail "--version failed"
[[ "$version" =~ ^moonbrew\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"

# play DIR [VARIABLE=VALUE...]: the intro, then the menu, with screenshots in DIR.
play() {
    local dir=$1
    shift
    mkdir "$dir"
    printf 'seconds 2\nscreenshot %s/intro.png\nload 1\nseconds 1\nscreenshot %s/menu.png\nquit\n' "$dir" "$dir" |
        env -u MOONBREW_ASSETS "$@" "$program" --headless --data-dir "$dir/data" --seed 1 2> "$dir/stderr" ||
        fail "the installed program failed: $(cat "$dir/stderr")"
}
play installed
if grep -E "drawing a checker|could not be opened" installed/stderr; then
    fail "the installed program does not find its art or its font"
fi
first=$(head -n 1 installed/data/moonbrew.log)
[[ "$first" == *"$version"* ]] || fail "the log's first line '$first' does not name '$version'"

mkdir nothing
play without MOONBREW_ASSETS="$PWD/nothing"
grep -q "drawing a checker" without/stderr || fail "MOONBREW_ASSETS naming an empty folder was not used"
for shot in intro menu; do
    cmp -s "installed/$shot.png" "without/$shot.png" && fail "$shot.png looks the same without the art"
done
echo "check-install: the installed $version draws its art"
