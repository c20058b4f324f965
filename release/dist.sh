#!/usr/bin/env bash
# Builds the release archives from the committed tree (HEAD) into OUT_DIR:
# one per target, each holding the folder talvik-VERSION-TARGET/ with the
# stripped, statically linked engine, LICENSE, README.md and the manual page
# (installed by CMake's rules in their flat layout; on Windows the page also
# as text), the npm package of the WebAssembly engine (target npm:
# talvik-SEMVER.tgz, by release/npm.sh), and SHA256SUMS over the release
# files in OUT_DIR.
#
#   release/dist.sh OUT_DIR [TARGET ...]
#
# TARGETs: linux-x86-64 linux-x86-64-v3 windows-x86-64 windows-x86-64-v3
# linux-aarch64 npm (all by default). Run from the repository root; the builds
# are made in build-dist/. Two runs of the same commit give the same bytes,
# wherever the checkout lies and whenever they run: the commit's time is
# SOURCE_DATE_EPOCH, the build paths are mapped out of the binaries, and the
# archives hold sorted members with fixed times, owners and modes.
set -euo pipefail

out="${1:?usage: release/dist.sh OUT_DIR [TARGET ...]}"
shift
targets=("$@")
all_targets=(linux-x86-64 linux-x86-64-v3 windows-x86-64 windows-x86-64-v3 linux-aarch64 npm)
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
root="$(pwd)"
jobs="${JOBS:-2}"
source release/preamble.sh
version="$release_version"

needs=(git=git zip=zip groff=groff-base)
for target in "${targets[@]}"; do
    case "$target" in
        linux-x86-64 | linux-x86-64-v3) ;;
        windows-x86-64 | windows-x86-64-v3) needs+=(x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64) ;;
        linux-aarch64) needs+=("aarch64-linux-gnu-g++=g++-aarch64-linux-gnu") ;;
        npm) needs+=(emcc=emscripten node=nodejs) ;;
        *) echo "unknown target $target" >&2; exit 2 ;;
    esac
done
bash tools/need_packages.sh "${needs[@]}"

release_check_commit "the archives are"
SOURCE_DATE_EPOCH="$(release_commit_time)"
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

work="$root/build-dist"
source_dir="$work/talvik-$version"
rm -rf "$source_dir" "$work/stage"
mkdir -p "$work/stage" "$out"
release_source "$source_dir"
out="$(cd "$out" && pwd)"

# The options of one target's build (into the array "options"): toolchain,
# level, a static, stripped link, and the archive's flat folder to install in.
set_options() {
    local target="$1" link="-static -s"
    options=(-DCMAKE_BUILD_TYPE=Release -DTALVIK_BUILD_TESTS=OFF -DTALVIK_MARCH=portable -DTALVIK_INSTALL_LAYOUT=flat)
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
    if [ "$target" = npm ]; then
        # The WebAssembly engine of the same tree, packed by release/npm.sh.
        echo "building talvik-$release_semver.tgz"
        build="$work/web"
        rm -rf "$build"
        cmake -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/emscripten.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DTALVIK_BUILD_TESTS=OFF >"$work/npm.log"
        cmake --build "$build" -j "$jobs" --target talvik >>"$work/npm.log"
        (cd "$source_dir" && bash release/npm.sh "$out" "$build") >>"$work/npm.log"
        archives+=("talvik-$release_semver.tgz")
        continue
    fi
    name="talvik-$version-$target"
    build="$work/$target"
    folder="$work/stage/$name"
    echo "building $name"
    set_options "$target"
    rm -rf "$build"
    cmake -S "$source_dir" -B "$build" "${options[@]}" >"$work/$target.log"
    cmake --build "$build" -j "$jobs" --target talvik >>"$work/$target.log"

    cmake --install "$build" --prefix "$folder" >>"$work/$target.log"
    if [[ "$target" == windows-* ]]; then
        # Windows has no man: the page as plain ASCII text (no overstriking),
        # with CR LF line ends.
        groff -man -Tascii -P-cbou "$source_dir/doc/talvik.6" | sed 's/$/\r/' >"$folder/talvik.txt"
        chmod 644 "$folder/talvik.txt"
        archive="$name.zip"
        pack_zip "$name" "$out/$archive"
    else
        archive="$name.tar.gz"
        pack_tar "$name" "$out/$archive"
    fi
    archives+=("$archive")
done

# Checksums over the release files in the folder, this run's and any earlier's.
release_checksums "$out"
echo "in $out:"
(cd "$out" && ls -l "${archives[@]}" SHA256SUMS)
