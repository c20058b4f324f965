#!/usr/bin/env bash
# Builds the release archives from the committed tree (HEAD) into OUT_DIR:
# one per target, each holding the folder talvik-VERSION-TARGET/ with the
# stripped, statically linked engine, LICENSE, README.md and the manual page
# (on Windows also as text), and SHA256SUMS over the archives built.
#
#   release/dist.sh OUT_DIR [TARGET ...]
#
# TARGETs: linux-x86-64 linux-x86-64-v3 windows-x86-64 windows-x86-64-v3
# linux-aarch64 (all by default). Run from the repository root; the builds
# are made in build-dist/. Two runs of the same commit give the same bytes,
# wherever the checkout lies and whenever they run: the commit's time is
# SOURCE_DATE_EPOCH, the build paths are mapped out of the binaries, and the
# archives hold sorted members with fixed times, owners and modes.
set -euo pipefail

out="${1:?usage: release/dist.sh OUT_DIR [TARGET ...]}"
shift
targets=("$@")
all_targets=(linux-x86-64 linux-x86-64-v3 windows-x86-64 windows-x86-64-v3 linux-aarch64)
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
root="$(pwd)"
jobs="${JOBS:-2}"
version="$(sed -n 's/^constexpr const char\* TALVIK_VERSION = "\([0-9.]*\)";$/\1/p' src/uci/version.h)"
[ -n "$version" ] || { echo "no version in src/uci/version.h" >&2; exit 1; }

needs=(git=git zip=zip groff=groff-base)
for target in "${targets[@]}"; do
    case "$target" in
        linux-x86-64 | linux-x86-64-v3) ;;
        windows-x86-64 | windows-x86-64-v3) needs+=(x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64) ;;
        linux-aarch64) needs+=("aarch64-linux-gnu-g++=g++-aarch64-linux-gnu") ;;
        *) echo "unknown target $target" >&2; exit 2 ;;
    esac
done
bash tools/need_packages.sh "${needs[@]}"

git rev-parse --verify -q HEAD >/dev/null || { echo "release/dist.sh builds a commit: no git checkout here" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: the archives are built from the last commit, without the changes not committed"
fi
SOURCE_DATE_EPOCH="$(git log -1 --format=%ct HEAD)"
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

work="$root/build-dist"
source_dir="$work/talvik-$version"
rm -rf "$source_dir" "$work/stage"
mkdir -p "$source_dir" "$work/stage" "$out"
git archive --format=tar HEAD | tar -x -C "$source_dir"
out="$(cd "$out" && pwd)"

# The options of one target's build (into the array "options"): toolchain,
# level, and a static, stripped link.
set_options() {
    local target="$1" link="-static -s"
    options=(-DCMAKE_BUILD_TYPE=Release -DTALVIK_BUILD_TESTS=OFF -DTALVIK_MARCH=portable)
    case "$target" in
        windows-*)
            options+=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake")
            # A PE header carries the link time unless told not to.
            link+=" -Wl,--no-insert-timestamp"
            ;;
        linux-aarch64) options+=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/aarch64-linux-gnu.cmake") ;;
    esac
    [[ "$target" == *-v3 ]] && options+=(-DTALVIK_MARCH=x86-64-v3)
    # Paths under build-dist/ are written as if it were /build. The flags
    # reach the compiler through a shell, which splits them at spaces: the
    # path is quoted for a checkout whose path holds one.
    options+=(-DCMAKE_CXX_FLAGS="-ffile-prefix-map=\"$work\"=/build" -DCMAKE_EXE_LINKER_FLAGS="$link")
}

# Members in name order, with the commit's time and no owner.
pack_tar() {
    local folder="$1" archive="$2"
    tar --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        -C "$work/stage" -cf - "$folder" | gzip -9n >"$archive"
}
pack_zip() {
    local folder="$1" archive="$2" members=()
    find "$work/stage/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    mapfile -t members < <(cd "$work/stage" && find "$folder" -mindepth 1 -type f | sort)
    rm -f "$archive"
    # -X: no extra fields (owners, extended times); the folder entry first.
    (cd "$work/stage" && zip -X -q "$archive" "$folder/" "${members[@]}")
}

archives=()
for target in "${targets[@]}"; do
    name="talvik-$version-$target"
    build="$work/$target"
    folder="$work/stage/$name"
    echo "building $name"
    set_options "$target"
    rm -rf "$build"
    cmake -S "$source_dir" -B "$build" "${options[@]}" >"$work/$target.log"
    cmake --build "$build" -j "$jobs" --target talvik >>"$work/$target.log"

    mkdir -p "$folder"
    binary=talvik
    [[ "$target" == windows-* ]] && binary=talvik.exe
    install -m 755 "$build/$binary" "$folder/$binary"
    install -m 644 "$source_dir/LICENSE" "$source_dir/README.md" "$source_dir/doc/talvik.6" "$folder/"
    if [[ "$target" == windows-* ]]; then
        # Windows has no man: the page as plain text (no overstriking), with
        # CR LF line ends.
        groff -man -Tutf8 -P-cbou "$source_dir/doc/talvik.6" | sed 's/$/\r/' >"$folder/talvik.txt"
        chmod 644 "$folder/talvik.txt"
        archive="$name.zip"
        pack_zip "$name" "$out/$archive"
    else
        archive="$name.tar.gz"
        pack_tar "$name" "$out/$archive"
    fi
    archives+=("$archive")
done

# Checksums over the archives in the folder, this run's and any earlier's.
summed=()
for target in "${all_targets[@]}"; do
    for archive in "talvik-$version-$target.tar.gz" "talvik-$version-$target.zip"; do
        [ -f "$out/$archive" ] && summed+=("$archive")
    done
done
(cd "$out" && sha256sum -- "${summed[@]}" >SHA256SUMS)
echo "in $out:"
(cd "$out" && ls -l "${archives[@]}" SHA256SUMS)
