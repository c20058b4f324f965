#!/bin/bash
# Builds the engine and its unit tests for another target and runs them under
# the target's emulator, with the session against the native build (and the
# games, under Wine). Installs the cross tools when they are missing.
#
#   bash tests/cross/run_cross.sh windows|arm64 NATIVE_ENGINE
#
# from the repository root; NATIVE_ENGINE is the native Release build whose
# output the cross engine must reproduce.
set -euo pipefail

target=${1:?target: windows or arm64}
native=$(realpath "${2:?the native engine}")
jobs=${JOBS:-2}
root=$(pwd)

case "$target" in
  windows)
    toolchain=cmake/mingw-w64.cmake
    # The wine package alone brings no 64-bit loader: wine64 does.
    tools=(x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64 wine=wine /usr/lib/wine/wine64=wine64 node=nodejs npm=npm)
    ;;
  arm64)
    toolchain=cmake/aarch64-linux-gnu.cmake
    tools=("aarch64-linux-gnu-g++=g++-aarch64-linux-gnu" qemu-aarch64=qemu-user)
    ;;
  *)
    echo "unknown target $target (windows or arm64)" >&2
    exit 2
    ;;
esac
build="$root/build-$target-test"

# Fails, naming the packages, when they are missing and cannot be installed.
bash tools/need_packages.sh "${tools[@]}" /usr/src/googletest=googletest python3=python3
[ -x "$native" ] || { echo "no native engine at $native" >&2; exit 1; }

# CMake reads the toolchain file only when it first configures the build
# directory: it is passed then alone (given again, it would go unused).
toolchain_option=()
[ -f "$build/CMakeCache.txt" ] || toolchain_option=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake -S . -B "$build" "${toolchain_option[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DTALVIK_BUILD_TESTS=ON -DTALVIK_WERROR=ON -DTALVIK_NATIVE_ENGINE="$native"
cmake --build "$build" -j "$jobs"

if [ "$target" = windows ]; then
  # The toolchain's emulator runs Wine in this prefix with these settings.
  export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the Wine prefix $WINEPREFIX"
    wineboot --init >"$build/wineboot.log" 2>&1
    wineserver --wait
  fi
  # One server and one set of Wine's own services for every test, started
  # here with their output away from the tests' pipes: started by a test's
  # first program they would hold its output open after it exits, and CTest
  # would wait for them. Stopped when the tests end. A server this prefix
  # still has from an interrupted run is replaced.
  if wineserver --kill >/dev/null 2>&1; then wineserver --wait || true; fi
  wineserver --persistent </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1
  trap 'wineserver --kill || true' EXIT
  (cd tests/e2e && npm ci --no-audit --no-fund)
fi

cd "$build"
ctest --output-on-failure -j "$jobs"
