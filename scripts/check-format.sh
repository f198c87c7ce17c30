#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as .clang-format says, naming each file.
# Fix with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
else
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${1:-}" = "--fix" ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
log=$(mktemp)
# One run over every file; clang-format names each file and line that differs.
if "$fmt" --dry-run --Werror "${files[@]}" 2>"$log"; then
  echo "check-format: ${#files[@]} files formatted"
  rm -f "$log"
  exit 0
fi
grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$log" | cut -d: -f1 | sort -u |
  sed 's/^/check-format: not formatted: /' >&2
echo "check-format: run scripts/check-format.sh --fix" >&2
rm -f "$log"
exit 1
