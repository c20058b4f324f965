# shellcheck shell=bash
# What dist.sh and deb.sh share, sourced from the repository root: a release
# is built from the last commit (HEAD) alone, from a copy of its tree, and
# its files are named in one SHA256SUMS.

release_version="$(bash tools/version.sh)"
# The version as npm has it: "4.0" is 4.0.0.
case "$release_version" in
    *.*.*) release_semver="$release_version" ;;
    *) release_semver="$release_version.0" ;;
esac

# Checks that there is a commit to build; WHAT ("the archives") is said to
# leave out the changes not committed when there are any.
release_check_commit() {
    local what="$1"
    git rev-parse --verify -q HEAD >/dev/null || { echo "$0 builds a commit: no git checkout here" >&2; exit 1; }
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "note: $what built from the last commit, without the changes not committed"
    fi
}

# The commit's time, the release's timestamps.
release_commit_time() {
    git log -1 --format=%ct HEAD
}

# The commit's tree, written into DIR.
release_source() {
    mkdir -p "$1"
    git archive --format=tar HEAD | tar -x -C "$1"
}

# SHA256SUMS in OUT_DIR over every release file of this version there: the
# archives and the npm package of any run, and the Debian package when make
# deb has made it.
release_checksums() {
    local out="$1" files
    mapfile -t files < <(cd "$out" && find . -maxdepth 1 -type f \( -name "talvik-$release_version-*.tar.gz" \
        -o -name "talvik-$release_version-*.zip" -o -name "talvik-$release_semver.tgz" \
        -o -name "talvik_$release_version-1_*.deb" \) -printf '%P\n' |
        LC_ALL=C sort)
    [ ${#files[@]} -gt 0 ] || { echo "no release file in $out" >&2; exit 1; }
    (cd "$out" && sha256sum -- "${files[@]}" >SHA256SUMS)
}
