#!/usr/bin/env bash
# Checks the Debian package of make deb: lintian reports no error and no
# warning; the package holds exactly the engine, its manual page, the
# documentation files Debian requires and lintian's override of the one tag
# that cannot be avoided; SHA256SUMS beside it names and verifies it; and its
# engine, extracted, gives the native engine's texts and node counts in the
# fixed UCI session of the cross tests.
#
#   tests/release/check_deb.sh PACKAGE NATIVE_ENGINE
#
# from the repository root.
set -euo pipefail

package="$(realpath "${1:?the .deb}")"
native="$(realpath "${2:?the native engine}")"
bash tools/need_packages.sh lintian=lintian dpkg-deb=dpkg python3=python3
scratch="$(pwd)/build-deb-check"
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Lintian as root says so on standard error; its tags are on standard output.
lintian_out="$(lintian "$package" 2>"$scratch/lintian.err")" || true
echo "lintian $(basename "$package"):${lintian_out:+$'\n'}$lintian_out"
[ -n "$(grep -E '^[EW]: ' <<<"$lintian_out" || true)" ] && fail "lintian reports errors or warnings"
grep -qv 'running with root privileges' "$scratch/lintian.err" && {
    cat "$scratch/lintian.err" >&2
    fail "lintian failed"
}

files="$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort)"
expected="$(printf '%s\n' ./usr/games/talvik ./usr/share/man/man6/talvik.6.gz \
    ./usr/share/doc/talvik/copyright ./usr/share/doc/talvik/changelog.Debian.gz \
    ./usr/share/lintian/overrides/talvik | sort)"
[ "$files" = "$expected" ] || fail "the package holds [${files//$'\n'/ }], expected [${expected//$'\n'/ }]"

sums="$(dirname "$package")/SHA256SUMS"
if [ -f "$sums" ] && grep -q "  $(basename "$package")\$" "$sums"; then
    (cd "$(dirname "$package")" && sha256sum --quiet -c --ignore-missing SHA256SUMS) ||
        fail "SHA256SUMS does not verify $(basename "$package")"
else
    fail "SHA256SUMS beside the package does not name it"
fi

dpkg-deb -x "$package" "$scratch/root"
zcat "$scratch/root/usr/share/man/man6/talvik.6.gz" | cmp -s - doc/talvik.6 ||
    fail "the package's manual page is not doc/talvik.6"
if PYTHONPATH=tests/support python3 tests/cross/uci_session.py --native "$native" -- "$scratch/root/usr/games/talvik" >"$scratch/session" 2>&1; then
    echo "the package's engine: $(cat "$scratch/session")"
else
    cat "$scratch/session" >&2
    fail "the package's engine differs from the native one in the session"
fi

if [ "$failures" -ne 0 ]; then
    echo "deb check: $failures failure(s)" >&2
    exit 1
fi
echo "deb check: $(basename "$package") is fine"
