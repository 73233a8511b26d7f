#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format, or with
# --check says which sources are not formatted and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [[ "${1:-}" == --check ]]; then
  if ! clang-format --dry-run -Werror "${sources[@]}"; then
    echo "Sources above are not formatted: run bash scripts/format.sh" >&2
    exit 1
  fi
else
  clang-format -i "${sources[@]}"
fi
