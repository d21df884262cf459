#!/bin/bash
# Lists the placeholder headers of the game (those whose comment begins with "Placeholder"): file,
# the date since which it stands, and what replaces it. The list shrinks as real classes land.
#   scripts/placeholders.sh           the list, one placeholder a line: FILE | DATE | SENTENCE
#   scripts/placeholders.sh --check   also fails when a placeholder says not what replaces it
#                                     or since when it stands
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
[[ "${1:-}" == "--check" ]] && check=1

missing=0
count=0
while IFS= read -r file; do
    # "// Replaced by: ..." with its "//   " continuation lines, then "// Stands since DATE, ...".
    note=$(awk '
        /^\/\/ Replaced by: / { sub(/^\/\/ Replaced by: /, ""); text = $0; open = 1; next }
        open && /^\/\/   / { sub(/^\/\/   /, ""); text = text " " $0; next }
        { open = 0 }
        /^\/\/ Stands since [0-9-]+/ { date = $4; sub(/,$/, "", date) }
        END { if (text != "" && date != "") print date " | " text }' "$root/$file")
    count=$((count + 1))
    if [[ -z "$note" ]]; then
        echo "$file | ? | (says not what replaces it or since when it stands)"
        missing=$((missing + 1))
    else
        echo "$file | $note"
    fi
done < <(cd "$root" && grep -rlE '^// Placeholder' code --include='*.h' | sort)

echo "$count placeholder header(s)"
if [[ $check -eq 1 && $missing -gt 0 ]]; then
    echo "$missing placeholder header(s) without their note" >&2
    exit 1
fi
