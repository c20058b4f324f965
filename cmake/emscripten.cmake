# WebAssembly for browsers and node, built with Debian's emscripten (package
# emscripten): its own platform file names the compilers and the sysroot.
set(TALVIK_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${TALVIK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc runs its JavaScript optimiser under the system's node, which
# finds the acorn parser only in Debian's own module folder.
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Programs built here run under node; the runtime's pthreads are node's
# worker threads.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
