#!/usr/bin/env bash
# Checks the archives of make dist in DIST_DIR:
# - each holds exactly its folder with the engine, LICENSE, README.md and the
#   manual page (and, for Windows, the page as text), the page of this version;
# - the Linux engines are statically linked and stripped, the Windows ones
#   stripped and linked without the compiler's DLLs;
# - the fixed UCI session of the cross tests gives the native engine's texts
#   and node counts through each engine: natively, under Wine, and under
#   qemu-aarch64 without -L (no library of the system is there to be found);
#   an x86-64-v3 engine runs only where this processor has that level;
# - the npm package holds the module, its declarations and README, LICENSE
#   and the WebAssembly engine, with the version of this tree (tests/npm
#   installs and uses it);
# - SHA256SUMS verifies and names the five archives and the npm package (and
#   the package of make deb when it is there);
# - a second build of the Linux x86-64 archive and of the npm package from a
#   clone elsewhere, made later, is the same bytes.
#
#   tests/release/check_dist.sh DIST_DIR NATIVE_ENGINE
#
# from the repository root.
set -euo pipefail

dist="$(cd "${1:?the dist folder}" && pwd)"
native="$(realpath "${2:?the native engine}")"
root="$(pwd)"
jobs="${JOBS:-2}"
source release/preamble.sh
version="$release_version"
targets=(linux-x86-64 linux-x86-64-v3 windows-x86-64 windows-x86-64-v3 linux-aarch64)
npm_package="talvik-$release_semver.tgz"

bash tools/need_packages.sh git=git python3=python3 unzip=unzip readelf=binutils \
    x86_64-w64-mingw32-objdump=binutils-mingw-w64-x86-64 wine=wine /usr/lib/wine/wine64=wine64 \
    qemu-aarch64=qemu-user
scratch="$root/build-dist-check"
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

archive_of() { [[ "$1" == windows-* ]] && echo "talvik-$version-$1.zip" || echo "talvik-$version-$1.tar.gz"; }

for target in "${targets[@]}"; do
    archive="$dist/$(archive_of "$target")"
    folder="talvik-$version-$target"
    if [ ! -f "$archive" ]; then
        fail "no archive $archive"
        continue
    fi
    mkdir -p "$scratch/$target"
    if [[ "$target" == windows-* ]]; then
        members="$(unzip -Z1 "$archive" | sort)"
        unzip -q "$archive" -d "$scratch/$target"
        expected=("$folder/" "$folder/LICENSE" "$folder/README.md" "$folder/talvik.6" "$folder/talvik.exe"
            "$folder/talvik.txt")
    else
        members="$(tar -tzf "$archive" | sort)"
        tar -xzf "$archive" -C "$scratch/$target"
        expected=("$folder/" "$folder/LICENSE" "$folder/README.md" "$folder/talvik" "$folder/talvik.6")
    fi
    [ "$members" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
        fail "$(basename "$archive") holds [${members//$'\n'/ }], expected [${expected[*]}]"

    unpacked="$scratch/$target/$folder"
    cmp -s "$unpacked/LICENSE" LICENSE || fail "$target: LICENSE is not the repository's"
    grep -q "^\.TH TALVIK 6 [0-9-]* \"Talvik $version\"" "$unpacked/talvik.6" 2>/dev/null ||
        fail "$target: the manual page is not that of version $version"
    if [[ "$target" == windows-* ]]; then
        exe="$unpacked/talvik.exe"
        headers="$(x86_64-w64-mingw32-objdump -h "$exe")"
        ! grep -q ' \.debug' <<<"$headers" || fail "$target: talvik.exe has debugging sections"
        symbols="$(x86_64-w64-mingw32-objdump -t "$exe" 2>&1 | grep -c '^\[' || true)"
        [ "$symbols" = 0 ] || fail "$target: talvik.exe has a symbol table ($symbols entries)"
        dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
        ! grep -Eqi 'libstdc|libgcc|libwinpthread' <<<"$dlls" || fail "$target: talvik.exe needs the DLLs $dlls"
        { grep -q "Talvik $version.*"$'\r$' "$unpacked/talvik.txt" && ! grep -q $'\b' "$unpacked/talvik.txt"; } ||
            fail "$target: talvik.txt is not the manual page as plain text with CR LF line ends"
    else
        elf="$unpacked/talvik"
        programs="$(readelf -lW "$elf")"
        sections="$(readelf -SW "$elf")"
        ! grep -Eq 'INTERP|DYNAMIC' <<<"$programs" || fail "$target: talvik is not statically linked"
        ! grep -Eq '\.symtab|\.debug' <<<"$sections" || fail "$target: talvik is not stripped"
    fi
done

# Which engines run here, and how: the portable Linux one first, alone, for
# the native reference output that the others are held against.
has_v3=0
g++ -O1 -o "$scratch/host_level" cmake/host_level.cpp
level="$("$scratch/host_level")"
[[ "$level" == x86-64-v[34] ]] && has_v3=1
runs=()
for target in "${targets[@]}"; do
    folder="$scratch/$target/talvik-$version-$target"
    if [[ "$target" == *-v3 ]] && [ "$has_v3" = 0 ]; then
        echo "$target: this processor lacks x86-64-v3 (it has $level): its engine is not run, the portable one is"
        continue
    fi
    case "$target" in
        linux-x86-64*) runs+=("$target:$folder/talvik") ;;
        windows-*) runs+=("$target:wine:$folder/talvik.exe") ;;
        linux-aarch64) runs+=("$target:qemu-aarch64:$folder/talvik") ;;
    esac
done

export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine_started=0
start_wine() {
    [ "$wine_started" = 1 ] && return
    wineboot --init >"$scratch/wineboot.log" 2>&1
    wineserver --wait
    # One server and one set of Wine's own services for every session,
    # started here with their output away from the sessions' pipes: started
    # by a session's engine they would hold its output open after it exits.
    wineserver --persistent </dev/null >/dev/null 2>&1
    wineboot </dev/null >/dev/null 2>&1
    wine_started=1
}
trap '[ "$wine_started" = 0 ] || wineserver --kill || true' EXIT

reference="$scratch/native-session.txt"
session() {
    local target="${1%%:*}" command
    IFS=: read -r -a command <<<"${1#*:}"
    if PYTHONPATH=tests/support python3 tests/cross/uci_session.py --native "$native" --reference "$reference" -- "${command[@]}" \
        >"$scratch/$target.session" 2>&1; then
        echo "$target: $(cat "$scratch/$target.session")"
    else
        echo "FAIL: $target: the session through ${command[*]}:" >&2
        cat "$scratch/$target.session" >&2
        return 1
    fi
}
for run in "${runs[@]}"; do [[ "$run" == windows-* ]] && start_wine; done
session "${runs[0]}" || failures=$((failures + 1))
pids=()
for run in "${runs[@]:1}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    session "$run" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failures=$((failures + 1)); done

# The npm package's members, its licence and its version.
if [ -f "$dist/$npm_package" ]; then
    members="$(tar -tzf "$dist/$npm_package" | sort)"
    npm_members="$(printf 'package/%s\n' '' LICENSE README.md browser.js engine/ engine/package.json engine/talvik.js \
        engine/talvik.wasm engine/talvik.worker.js engine_worker.js index.d.ts node.js package.json uci_engine.js \
        uci_info.js | sort)"
    [ "$members" = "$npm_members" ] || fail "$npm_package holds [${members//$'\n'/ }], expected [${npm_members//$'\n'/ }]"
    mkdir -p "$scratch/npm"
    tar -xzf "$dist/$npm_package" -C "$scratch/npm"
    cmp -s "$scratch/npm/package/LICENSE" LICENSE || fail "$npm_package: LICENSE is not the repository's"
    grep -q "^  \"version\": \"$release_semver\",$" "$scratch/npm/package/package.json" ||
        fail "$npm_package: package.json does not say version $release_semver"
else
    fail "no npm package $dist/$npm_package"
fi

# The checksums: every archive, each named once, and the Debian package when
# make deb has left one there.
if (cd "$dist" && sha256sum --quiet -c SHA256SUMS); then
    named="$(awk '{print $2}' "$dist/SHA256SUMS" | sort)"
    listed="$(for target in "${targets[@]}"; do archive_of "$target"; done
        echo "$npm_package"
        cd "$dist" && find . -maxdepth 1 -name "talvik_$version-1_*.deb" -printf '%P\n')"
    listed="$(sort <<<"$listed")"
    [ "$named" = "$listed" ] || fail "SHA256SUMS names [${named//$'\n'/ }], expected [${listed//$'\n'/ }]"
else
    fail "sha256sum -c SHA256SUMS"
fi

# The same commit built again from another path, later.
other="$scratch/elsewhere/talvik"
git clone -q --no-local "$root" "$other"
git -C "$other" checkout -q "$(git rev-parse HEAD)"
if (cd "$other" && JOBS="$jobs" bash release/dist.sh "$scratch/rebuilt" linux-x86-64 npm >"$scratch/rebuild.log" 2>&1); then
    for first in "$(archive_of linux-x86-64)" "$npm_package"; do
        if cmp -s "$dist/$first" "$scratch/rebuilt/$first"; then
            echo "reproducible: $first rebuilt in $other is the same bytes: $(sha256sum <"$dist/$first" | cut -d' ' -f1)"
        else
            fail "$first rebuilt in $other differs from $dist/$first (which must be make dist's of this commit)"
        fi
    done
else
    fail "the second build of the Linux x86-64 archive and the npm package failed: see $scratch/rebuild.log"
fi

if [ "$failures" -ne 0 ]; then
    echo "dist check: $failures failure(s)" >&2
    exit 1
fi
echo "dist check: the five archives, the npm package and SHA256SUMS are fine"
