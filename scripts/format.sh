#!/usr/bin/env bash
# Formats the tree's C++ sources (.cpp, .h) with the repository's .clang-format.
#
#   scripts/format.sh            rewrites the files that differ
#   scripts/format.sh --check    changes nothing; lists the files that differ
#                                and fails when there is any
#
# Takes the files git knows (or, outside a git checkout, every source file
# outside build folders). The generated table casefold_table.inc is no source.
# Installs clang-format through scripts/deps.sh when missing; its version
# decides the layout, so CI and developers use Debian's.
set -euo pipefail

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) sed -n '2,11p' "$0"; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" clang-format
cd "$root"
format=$(command -v clang-format || command -v clang-format-14)

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do [ -f "$f" ] && files+=("$f"); done \
    < <(git ls-files -z -- '*.cpp' '*.h')
else
  while IFS= read -r -d '' f; do files+=("${f#./}"); done \
    < <(find . \( -name 'build*' -o -name '.git' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print0 | sort -z)
fi
[ ${#files[@]} -gt 0 ] || { echo "format.sh: no C++ files found" >&2; exit 2; }

differ=()
for f in "${files[@]}"; do
  "$format" --style=file "$f" | cmp -s - "$f" || differ+=("$f")
done

if [ $check = 1 ]; then
  if [ ${#differ[@]} -gt 0 ]; then
    echo "format.sh: ${#differ[@]} of ${#files[@]} files are not formatted (run scripts/format.sh):"
    printf '  %s\n' "${differ[@]}"
    exit 1
  fi
  echo "format.sh: all ${#files[@]} files formatted"
  exit 0
fi

[ ${#differ[@]} -gt 0 ] && "$format" --style=file -i "${differ[@]}"
echo "format.sh: ${#differ[@]} of ${#files[@]} files reformatted"
