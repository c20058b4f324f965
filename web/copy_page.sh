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
cp "$web"/index.html "$web"/style.css "$web"/app.js "$web"/view.js "$web"/engine_controller.js "$web"/engine.js \
    "$web"/engine_worker.js "$web"/uci_session.js "$web"/uci_info.js "$web"/eval_graph.js "$out/"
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
