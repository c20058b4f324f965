#!/usr/bin/env bash
# Prints the engine's version, read from its one place, src/uci/version.h
# (CMakeLists.txt reads the same line for the project).
#
#   tools/version.sh
set -euo pipefail

header="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src/uci/version.h"
version="$(sed -n 's/^constexpr const char\* TALVIK_VERSION = "\([0-9.]*\)";$/\1/p' "$header")"
[ -n "$version" ] || { echo "no version in $header" >&2; exit 1; }
echo "$version"
