#!/usr/bin/env bash
# Puts the page into a build folder beside the engine's files, with the
# parts of its npm dependencies that it loads and their licence notices:
#   web/copy_page.sh build-web
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
out="$1"
(cd "$web" && npm ci --no-audit --no-fund)
modules="$web/node_modules"
mkdir -p "$out/lib/chess.js" "$out/lib/cm-chessboard/assets/pieces" "$out/model" \
    "$out/lib/cm-chessboard/assets/extensions/markers" "$out/lib/cm-chessboard/assets/extensions/promotion-dialog" \
    "$out/lib/cm-chessboard/assets/extensions/arrows"
# The page's own files at the top of the folder (sw.js is written below).
page_files=(index.html style.css app.js view.js engine_controller.js engine_session.js eval_graph.js isolation.js
    settings_panel.js review_panel.js
    manifest.webmanifest icon.svg icon-192.png icon-512.png)
for f in "${page_files[@]}"; do cp "$web/$f" "$out/"; done
# The engine module beside it, as the package has it; the engine's own
# files are those of the build folder.
mkdir -p "$out/js"
cp "$web"/../js/browser.js "$web"/../js/uci_engine.js "$web"/../js/uci_info.js "$web"/../js/engine_worker.js "$out/js/"
cp "$web"/model/*.js "$out/model/"
cp "$web/../LICENSE" "$out/LICENSE"
cp "$modules/chess.js/dist/esm/chess.js" "$modules/chess.js/dist/esm/chess.js.map" "$modules/chess.js/LICENSE" \
    "$out/lib/chess.js/"
rm -rf "$out/lib/cm-chessboard/src"
cp -r "$modules/cm-chessboard/src" "$out/lib/cm-chessboard/src"
find "$out/lib/cm-chessboard/src" -name '*.md' -delete
cp "$modules/cm-chessboard/LICENSE" "$out/lib/cm-chessboard/"
assets="$modules/cm-chessboard/assets"
cp "$assets/chessboard.css" "$out/lib/cm-chessboard/assets/"
cp "$assets/pieces/standard.svg" "$out/lib/cm-chessboard/assets/pieces/"
cp "$assets/extensions/markers/markers.css" "$assets/extensions/markers/markers.svg" \
    "$out/lib/cm-chessboard/assets/extensions/markers/"
cp "$assets/extensions/promotion-dialog/promotion-dialog.css" "$out/lib/cm-chessboard/assets/extensions/promotion-dialog/"
cp "$assets/extensions/arrows/arrows.css" "$assets/extensions/arrows/arrows.svg" "$out/lib/cm-chessboard/assets/extensions/arrows/"
{
    cat "$web/NOTICES.txt"
    printf '\n\n==== chess.js %s (BSD-2-Clause) ====\n\n' "$(node -p "require('$modules/chess.js/package.json').version")"
    cat "$modules/chess.js/LICENSE"
    printf '\n\n==== cm-chessboard %s (MIT) ====\n\n' "$(node -p "require('$modules/cm-chessboard/package.json').version")"
    cat "$modules/cm-chessboard/LICENSE"
} >"$out/THIRD-PARTY-NOTICES.txt"

# The service worker with the list of what it keeps for offline use, and its
# cache named after the contents of all of it.
engine_files=(talvik.js talvik.wasm talvik.worker.js)
for f in "${engine_files[@]}"; do
    [ -f "$out/$f" ] || { echo "copy_page.sh: no $out/$f: build the engine first (make web)" >&2; exit 1; }
done
(
    cd "$out"
    mapfile -t files < <(printf '%s\n' "${page_files[@]}" "${engine_files[@]}" LICENSE THIRD-PARTY-NOTICES.txt; find model lib js -type f ! -name '*.map' | LC_ALL=C sort)
    hash="$(sha256sum "${files[@]}" | sha256sum | cut -c1-16)"
    # shellcheck disable=SC2016 # the quoted text is JavaScript, its ${} is the template's own
    node -e '
        const fs = require("fs");
        const [templatePath, hash, ...files] = process.argv.slice(1);
        const list = ["./", ...files].map((f) => `\n  ${JSON.stringify(f)},`).join("") + "\n";
        const template = fs.readFileSync(templatePath, "utf8");
        if (!template.includes("/* @FILES@ */") || !template.includes("@CONTENT_HASH@")) {
            throw new Error(`${templatePath} has lost its place holders`);
        }
        const text = template.replace("@CONTENT_HASH@", hash).replace("/* @FILES@ */", list);
        fs.writeFileSync("sw.js", text);
    ' "$web/sw.js" "$hash" "${files[@]}"
)
