#!/usr/bin/env bash
# Formats the C++ sources (src/, tests/, bench/, tools/) with the repository's
# .clang-format. With --check it changes nothing: it lists the files that are
# not formatted, says how many lines formatting would change, and fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
--check) check=true ;;
"") ;;
*)
    echo "usage: tools/format.sh [--check]" >&2
    exit 2
    ;;
esac

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h')

if ! $check; then
    clang-format -i --style=file "${files[@]}"
    exit 0
fi

# One clang-format for the whole tree answers whether all is formatted; only
# when something is not are the files looked at one by one, for the counts.
if clang-format --style=file --dry-run -Werror "${files[@]}" > /dev/null 2>&1; then
    exit 0
fi
unformatted=0
lines=0
for file in "${files[@]}"; do
    changed=$(clang-format --style=file "$file" | diff "$file" - | grep -c '^>' || true)
    if [ "$changed" -gt 0 ]; then
        echo "$file: $changed lines"
        unformatted=$((unformatted + 1))
        lines=$((lines + changed))
    fi
done
if [ "$unformatted" -gt 0 ]; then
    echo "$unformatted files not formatted; formatting would change $lines lines (tools/format.sh formats them)" >&2
    exit 1
fi
