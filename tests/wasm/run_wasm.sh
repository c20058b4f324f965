#!/bin/bash
# The WebAssembly engine of build-web/ (make web) under node against the
# native build: the cross tests' fixed session through build-web/talvik-node,
# byte for byte once normalised as for the emulators, the Hash sizes a 32-bit
# address space cannot hold, how fatal input and a closed output end it, the
# worker pool, and two games through the end-to-end harness.
#
#   bash tests/wasm/run_wasm.sh NATIVE_ENGINE
#
# from the repository root; NATIVE_ENGINE is the native Release build whose
# output the WebAssembly engine must reproduce.
set -euo pipefail

native=$(realpath "${1:?the native engine}")
runner=$(realpath build-web/talvik-node)

PYTHONPATH=tests/support python3 tests/cross/uci_session.py --native "$native" -- "$runner"
PYTHONPATH=tests/support python3 tests/wasm/test_wasm_hash.py "$native" "$runner"
PYTHONPATH=tests/support python3 tests/wasm/test_wasm_fatal.py "$native" "$runner"
node tests/wasm/thread_pool.js build-web
cd tests/e2e
npm ci --no-audit --no-fund
node run_games.js --cross -- "$runner"
