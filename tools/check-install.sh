#!/usr/bin/env bash
# The game as a user installs it: `tools/check-install.sh BUILD` installs the
# program built in the folder BUILD (test.sh's build/) into a staging folder.
# The installed program, started from another folder with no MOONBREW_ASSETS,
# must then say its version and draw its own art and font: its log has no
# missing picture or font, and its screenshots differ from those of a run
# whose MOONBREW_ASSETS names an empty folder (which also shows that the
# variable still overrides). The program also knows the source tree's art,
# which is still there: a run with the staged art folder emptied must miss
# its pictures, so the art it drew came from the installation. A user's
# configuration (Release, no tests) is configured too. Run by test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/check-install.sh BUILD-FOLDER}

work=$(mktemp -d "${TMPDIR:-/tmp}/moonbrew-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-install: $*" >&2
    exit 1
}

# As a user or a packager configures it; building it would only build the
# same game a third time.
cmake -S . -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$work/configure.log" 2>&1 ||
    fail "configuring as a user does failed: $(cat "$work/configure.log")"
cmake --install "$build" --prefix "$work/stage" > /dev/null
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

art="$work/stage/share/moonbrew/art"
mv "$art" "$work/art"
mkdir "$art"
play emptied
grep -q "drawing a checker" emptied/stderr || fail "the installed program drew art from outside its installation"
echo "check-install: the installed $version draws its art"
