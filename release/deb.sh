#!/usr/bin/env bash
# Builds the Debian package of the committed tree (HEAD) into OUT_DIR, as
# talvik_VERSION-1_ARCH.deb: binary only, from a copy under build-deb/
# (dpkg-buildpackage writes into the folder above the sources), with
# debian/changelog written there from the version in src/uci/version.h; and
# SHA256SUMS in OUT_DIR, over the package and the archives there.
#
#   release/deb.sh OUT_DIR
#
# from the repository root. Installs dpkg-dev, debhelper and lintian when
# missing.
set -euo pipefail

out="${1:?usage: release/deb.sh OUT_DIR}"
root="$(pwd)"
source release/preamble.sh
version="$release_version"
# dpkg-buildpackage requires build-essential besides the package's own
# build dependencies.
bash tools/need_packages.sh git=git dpkg-buildpackage=dpkg-dev dh=debhelper \
    /usr/share/build-essential/list=build-essential

release_check_commit "the package is"
maintainer="$(sed -n 's/^Maintainer: //p' debian/control)"

work="$root/build-deb"
source_dir="$work/talvik-$version"
rm -rf "$work"
mkdir -p "$out"
release_source "$source_dir"
cat >"$source_dir/debian/changelog" <<CHANGELOG
talvik ($version-1) unstable; urgency=medium

  * Talvik $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "@$(release_commit_time)")
CHANGELOG

echo "building the Debian package of talvik $version (log: $work/build.log)"
if ! (cd "$source_dir" && dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1); then
    tail -n 30 "$work/build.log" >&2
    echo "dpkg-buildpackage failed: see $work/build.log" >&2
    exit 1
fi
package="talvik_$version-1_$(dpkg --print-architecture).deb"
cp "$work/$package" "$out/"
release_checksums "$out"
echo "$out/$package (in $out/SHA256SUMS)"
