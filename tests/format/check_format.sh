#!/usr/bin/env bash
# Checks that every tracked C++ file under src/, tests/ and bench/ is formatted
# as .clang-format says, with clang-format 14 (installed from Debian's
# clang-format-14 package when missing). Fails, naming the files, when any is
# not; fails as well when clang-format 14 cannot be had.
#
#   tests/format/check_format.sh          check
#   tests/format/check_format.sh --fix    format the files in place
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

bash tools/need_packages.sh clang-format-14=clang-format-14
format=clang-format-14
if ! "$format" --version | grep -q "version 14\."; then
    echo "$format is not clang-format 14: $("$format" --version)" >&2
    exit 1
fi

files=()
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r f; do [ -f "$f" ] && files+=("$f"); done < <(
        git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
else
    while IFS= read -r f; do files+=("$f"); done < <(
        find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "no C++ files found under src/, tests/ and bench/" >&2
    exit 1
fi

if [ "${1:-}" = "--fix" ]; then
    "$format" -i --style=file "${files[@]}"
    echo "formatted ${#files[@]} files"
    exit 0
fi

unformatted=()
for f in "${files[@]}"; do
    if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then unformatted+=("$f"); fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "not formatted (${#unformatted[@]} of ${#files[@]} files; tests/format/check_format.sh --fix formats them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "formatted: ${#files[@]} files"
