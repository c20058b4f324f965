#!/usr/bin/env bash
# The npm package of the engine module, as OUT_DIR/talvik-VERSION.tgz: the
# module of js/, its declarations and README, LICENSE, and the WebAssembly
# engine of ENGINE_DIR (talvik.js, talvik.wasm, talvik.worker.js) in engine/.
#
#   release/npm.sh OUT_DIR [ENGINE_DIR]
#
# Run from the repository root (or a tree exported from it); ENGINE_DIR is
# build-web/ by default. VERSION is the engine's as a semver ("4.0" gives
# 4.0.0). The same files give the same bytes, whatever the umask
# and wherever the tree lies: the members are staged with fixed modes and
# packed in name order with the time SOURCE_DATE_EPOCH (by default that of
# the last commit), no owner, and gzip -n.
set -euo pipefail

out="${1:?usage: release/npm.sh OUT_DIR [ENGINE_DIR]}"
engine="${2:-build-web}"
source release/preamble.sh
semver="$release_semver"
for file in talvik.js talvik.wasm talvik.worker.js; do
    [ -f "$engine/$file" ] || { echo "no $engine/$file: build the WebAssembly engine first (make web-engine)" >&2; exit 1; }
done
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(release_commit_time)"
fi
export TZ=UTC LC_ALL=C

stage="$(pwd)/build-npm"
package="$stage/package"
rm -rf "$stage"
mkdir -p "$package/engine" "$out"
cp js/node.js js/browser.js js/uci_engine.js js/uci_info.js js/engine_worker.js js/index.d.ts js/README.md \
    LICENSE "$package/"
cp "$engine/talvik.js" "$engine/talvik.wasm" "$engine/talvik.worker.js" "$package/engine/"
# The engine's scripts are CommonJS in a package of ES modules.
printf '{\n  "type": "commonjs"\n}\n' >"$package/engine/package.json"
# js/package.json with the version after the name.
node -e '
  const [template, version] = process.argv.slice(1);
  const { name, ...rest } = JSON.parse(require("fs").readFileSync(template, "utf8"));
  process.stdout.write(JSON.stringify({ name, version, ...rest }, null, 2) + "\n");
' js/package.json "$semver" >"$package/package.json"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +

tarball="$(cd "$out" && pwd)/talvik-$semver.tgz"
tar --sort=name --format=ustar --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    -C "$stage" -cf - package | gzip -9n >"$tarball"
echo "$tarball: $(stat -c %s "$tarball") bytes"
