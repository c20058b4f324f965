#!/usr/bin/env bash
# Lints every tracked script of the project, and checks the layout of the
# JavaScript and the Python:
#   - JavaScript: ESLint and Prettier, at the versions pinned in
#     tools/lint/package-lock.json (installed there with npm ci);
#   - shell: shellcheck 0.9.0;
#   - Python: pyflakes 2.5.0 and black 23.1.0's check.
# The tools come from Debian 12 when missing (node and npm, shellcheck,
# pyflakes3, black). A file counts by its extension or by its shebang, so a
# new file is checked as soon as git tracks it. Fails, naming the files, on
# any finding.
#
#   tools/lint/lint.sh          check
#   tools/lint/lint.sh --fix    apply ESLint's fixes, Prettier's and black's layout in place
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

fix=0
case "${1:-}" in
    "") ;;
    --fix) fix=1 ;;
    *) echo "usage: tools/lint/lint.sh [--fix]" >&2; exit 2 ;;
esac

# The first line of a file, when it is a shebang.
shebang() {
    local line=""
    IFS= read -r line <"$1" || true
    [[ "$line" == '#!'* ]] && printf '%s\n' "$line"
    return 0
}

# Every tracked file that is still there, chosen by extension or shebang.
tracked() {
    local extensions="$1" interpreters="$2" f
    while IFS= read -r f; do
        [ -f "$f" ] || continue
        if [[ "$f" =~ \.($extensions)$ ]] || [[ "$(shebang "$f")" =~ ^#!.*[/\ ]($interpreters)([\ ]|$) ]]; then
            printf '%s\n' "$f"
        fi
    done < <(git ls-files)
}

failed=()

lint_javascript() {
    local files=()
    mapfile -t files < <(tracked 'js|mjs|cjs' 'node')
    [ ${#files[@]} -gt 0 ] || { echo "no tracked JavaScript files" >&2; failed+=(javascript); return; }
    bash tools/need_packages.sh node=nodejs npm=npm
    (cd tools/lint && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    local bin=tools/lint/node_modules/.bin
    local eslint=("$bin/eslint" --config tools/lint/eslint.config.js --max-warnings 0)
    local prettier=("$bin/prettier" --config tools/lint/prettier.config.json --no-editorconfig)
    if [ "$fix" -eq 1 ]; then
        "${eslint[@]}" --fix "${files[@]}" || failed+=(eslint)
        "${prettier[@]}" --log-level warn --write "${files[@]}" || failed+=(prettier)
        return
    fi
    echo "ESLint $("$bin/eslint" --version), Prettier $("$bin/prettier" --version): ${#files[@]} JavaScript files"
    "${eslint[@]}" "${files[@]}" || failed+=(eslint)
    if ! "${prettier[@]}" --log-level warn --check "${files[@]}"; then
        echo "not laid out as Prettier does (tools/lint/lint.sh --fix lays them out)" >&2
        failed+=(prettier)
    fi
}

# Fails unless the tool prints the version whose findings the files are kept to.
need_version() {
    local tool="$1" version="$2" printed
    printed="$("$tool" --version 2>&1 | head -n 2 | tr '\n' ' ')"
    if [[ " $printed" != *[\ v]"$version"[\ ]* ]]; then
        echo "$tool is not version $version: $printed" >&2
        return 1
    fi
}

lint_shell() {
    local files=()
    mapfile -t files < <(tracked 'sh' 'sh|bash|dash')
    [ ${#files[@]} -gt 0 ] || { echo "no tracked shell scripts" >&2; failed+=(shell); return; }
    bash tools/need_packages.sh shellcheck=shellcheck
    need_version shellcheck 0.9.0 || { failed+=(shellcheck); return; }
    [ "$fix" -eq 1 ] && return
    echo "shellcheck 0.9.0: ${#files[@]} shell scripts"
    shellcheck "${files[@]}" || failed+=(shellcheck)
}

lint_python() {
    local files=()
    mapfile -t files < <(tracked 'py' 'python3?')
    [ ${#files[@]} -gt 0 ] || { echo "no tracked Python files" >&2; failed+=(python); return; }
    bash tools/need_packages.sh pyflakes3=pyflakes3 black=black
    need_version pyflakes3 2.5.0 || { failed+=(pyflakes); return; }
    need_version black 23.1.0 || { failed+=(black); return; }
    local black=(black --config tools/lint/black.toml --quiet)
    if [ "$fix" -eq 1 ]; then
        "${black[@]}" "${files[@]}" || failed+=(black)
        return
    fi
    echo "pyflakes 2.5.0, black 23.1.0: ${#files[@]} Python files"
    pyflakes3 "${files[@]}" || failed+=(pyflakes)
    if ! "${black[@]}" --check "${files[@]}"; then
        echo "not laid out as black does (tools/lint/lint.sh --fix lays them out)" >&2
        failed+=(black)
    fi
}

lint_javascript
lint_shell
lint_python

if [ ${#failed[@]} -gt 0 ]; then
    echo "lint: findings from ${failed[*]}" >&2
    exit 1
fi
echo "lint: clean"
