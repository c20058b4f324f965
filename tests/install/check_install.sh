#!/usr/bin/env bash
# make install and make uninstall into scratch DESTDIRs, and the manual page:
# it renders without a groff warning, documents every command word of the
# command handler and shows the option lines exactly as "uci" prints them.
#
#   tests/install/check_install.sh ENGINE
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
engine="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
page="$root/doc/talvik.6"
make_cmd=("${MAKE:-make}" --no-print-directory -s -C "$root")
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

files_under() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | sort); }

# The default prefix and one given on the command line.
for prefix in "" /usr; do
    destdir="$scratch/dest${prefix//\//_}"
    mkdir -p "$destdir"
    shown_prefix="${prefix:-/usr/local}"
    prefix_arg=()
    [ -n "$prefix" ] && prefix_arg=("PREFIX=$prefix")
    "${make_cmd[@]}" install-files DESTDIR="$destdir" "${prefix_arg[@]}" TALVIK_BINARY="$engine"

    expected="$(printf '%s\n' "${shown_prefix#/}/games/talvik" "${shown_prefix#/}/share/man/man6/talvik.6" | sort)"
    actual="$(files_under "$destdir")"
    [ "$actual" = "$expected" ] ||
        fail "install with PREFIX=$shown_prefix left: [$actual], expected: [$expected]"

    installed="$destdir$shown_prefix/games/talvik"
    if [ -x "$installed" ]; then
        version="$("$installed" -v | tail -n 1)" || fail "installed engine -v exited with $?"
        [ "$version" = "Talvik chess engine by Kelvaro (v4.0)" ] ||
            fail "installed engine -v printed '$version'"
    else
        fail "$installed is not executable"
    fi
    cmp -s "$page" "$destdir$shown_prefix/share/man/man6/talvik.6" ||
        fail "installed manual page differs from doc/talvik.6"

    "${make_cmd[@]}" uninstall DESTDIR="$destdir" "${prefix_arg[@]}" TALVIK_BINARY="$engine"
    left="$(files_under "$destdir")"
    [ -z "$left" ] || fail "uninstall with PREFIX=$shown_prefix left: [$left]"
done

# Every warning groff can give is reported, and any is a fault.
if ! warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null)" || [ -n "$warnings" ]; then
    fail "groff -man -Tutf8 -ww -z doc/talvik.6: $warnings"
fi

# Each command word of the handler's table is the tag of an entry.
words="$(sed -n 's/^ *{"\([a-z]*\)", .*/\1/p' "$root/src/uci/uci.cpp")"
[ -n "$words" ] || fail "no command words found in src/uci/uci.cpp"
for word in $words; do
    grep -Eq "^(\.BR? |\.BI \"|\\\\fB)$word([ \"]|\\\\fP|$)" "$page" ||
        fail "the manual page has no entry for the command '$word'"
done

# The option lines of "uci", with the page's escaped minus signs read back.
page_text="$(sed 's/\\-/-/g' "$page")"
option_lines="$(printf 'uci\nquit\n' | "$engine" | grep '^option name ')" || fail "uci printed no option line"
while IFS= read -r line; do
    grep -Fxq -- "$line" <<<"$page_text" ||
        fail "the manual page does not show the option line '$line'"
done <<<"$option_lines"

if [ "$failures" -ne 0 ]; then
    echo "install check: $failures failure(s)" >&2
    exit 1
fi
echo "install check: make install, make uninstall and the manual page are fine"
