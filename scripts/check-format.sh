#!/usr/bin/env bash
# Checks that the sources are formatted: the C++ under src/, tests/, tools/ and
# bench/ against .clang-format (with clang-format-16), and the page's code under
# ui/src/ against ui/.prettierrc.json (with the Prettier that ui/package-lock.json
# pins). Prints every file that differs and exits 1 if there is one; changes
# nothing.
#
#   scripts/check-format.sh          check both
#   scripts/check-format.sh --cpp    only the C++
#   scripts/check-format.sh --ui     only the page
#
# To format a file: clang-format-16 -i FILE, or (in ui/) npx prettier --write FILE.
set -euo pipefail

cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format-16}"
check_cpp=1
check_ui=1
case "${1:-}" in
  --cpp) check_ui=0 ;;
  --ui) check_cpp=0 ;;
  "") ;;
  *) echo "usage: $0 [--cpp | --ui]" >&2; exit 2 ;;
esac

status=0

if [ "$check_cpp" = 1 ]; then
  if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
    echo "$CLANG_FORMAT is missing: scripts/install-deps.sh installs it" >&2
    exit 2
  fi
  # Tracked files and new ones not ignored, so build trees never count.
  # Each file that differs from its formatted text is printed.
  differing=$(git ls-files -z --cached --others --exclude-standard -- src tests tools bench \
    | grep -z -E '\.(cpp|h)$' \
    | xargs -0 -r -n 16 -P "$(nproc)" sh -c '
        for f in "$@"; do
          [ -f "$f" ] || continue
          "$0" --style=file "$f" | cmp -s "$f" - || printf "%s\n" "$f"
        done' "$CLANG_FORMAT" \
    | sort)
  if [ -n "$differing" ]; then
    echo "C++ files that $CLANG_FORMAT would change ($(printf '%s\n' "$differing" | wc -l)):"
    printf '%s\n' "$differing" | sed 's/^/  /'
    status=1
  fi
fi

if [ "$check_ui" = 1 ]; then
  if [ ! -x ui/node_modules/.bin/prettier ]; then
    echo "Prettier is missing from ui/node_modules: scripts/install-deps.sh installs it" >&2
    exit 2
  fi
  # --list-different prints the files that differ and fails when there is one.
  if ! differing=$(cd ui && npx --no-install prettier --list-different src); then
    if [ -z "$differing" ]; then
      echo "Prettier could not check ui/src" >&2
      exit 2
    fi
    echo "ui/ files that Prettier would change ($(printf '%s\n' "$differing" | wc -l)):"
    printf '%s\n' "$differing" | sed 's|^|  ui/|'
    status=1
  fi
fi

[ "$status" = 0 ] && echo "Formatted: nothing to change."
exit "$status"
