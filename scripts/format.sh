#!/usr/bin/env bash
# Formats every C and C++ source of the tree with Debian's clang-format 14 and the committed
# .clang-format:
#   scripts/format.sh           rewrites the files that differ
#   scripts/format.sh --check   changes nothing; lists the files that differ and fails if any does
# The sources are the files git knows (tracked, or new and not ignored), so build folders stay out;
# outside a git checkout, every source below the project folder but build*/ and out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "format: $format not found (scripts/setup.sh installs it)" >&2
  exit 1
fi

list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'
  else
    find . \( -name 'build*' -o -name out -o -name .git \) -prune -o -type f \
      \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0
  fi
}

sources=()
while IFS= read -r -d '' file; do
  # A tracked file deleted in the working tree is no longer a source.
  [ -f "$file" ] && sources+=("$file")
done < <(list_sources)
if [ ${#sources[@]} -eq 0 ]; then
  exit 0
fi

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${sources[@]}" | xargs -0 -n 32 -P 4 "$format" -i --style=file
  exit 0
fi

# One name per file that differs from its formatted text.
unformatted=$(printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P 4 sh -c '"$0" --style=file "$1" | cmp -s - "$1" || printf "%s\n" "$1"' "$format" | sort)
if [ -n "$unformatted" ]; then
  echo "format: these files differ from .clang-format (run scripts/format.sh):" >&2
  sed 's/^/  /' <<<"$unformatted" >&2
  exit 1
fi
echo "format: ${#sources[@]} sources formatted"
