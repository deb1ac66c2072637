#!/usr/bin/env bash
# Lists every C++ source file (.cpp, .h) of the repository that does not match .clang-format
# and exits with 1 when there is one, 0 when there is none, 2 when clang-format is missing.
# The files are those git tracks or would track (not the ignored build trees); outside a git
# checkout, every source file under src, tests, tools, bench and fuzz.
#   scripts/check-format.sh         list the offenders
#   scripts/check-format.sh --fix   reformat them in place
# CLANG_FORMAT names another clang-format program.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
    echo "check-format: $format is not installed (scripts/setup.sh --test installs it)" >&2
    exit 2
fi

sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
            xargs -0 -r sh -c 'for f; do [ -f "$f" ] && printf "%s\0" "$f"; done' sh
    else
        find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
            2>/dev/null
    fi
}

offenders=$(sources | xargs -0 -r -P "$(nproc)" -n 1 sh -c \
    '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' "$format" | sort)
if [ -z "$offenders" ]; then
    exit 0
fi
if [ "${1:-}" = "--fix" ]; then
    printf '%s\n' "$offenders" | tr '\n' '\0' | xargs -0 "$format" -i
    echo "check-format: reformatted $(printf '%s\n' "$offenders" | wc -l) files"
    exit 0
fi
echo "check-format: these files do not match .clang-format ($("$format" --version | head -1)):"
printf '  %s\n' $offenders
echo "check-format: run scripts/check-format.sh --fix (or clang-format -i FILE) and look at the change"
exit 1
