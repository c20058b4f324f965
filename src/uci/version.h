// The engine's version, written here alone: CMakeLists.txt and tools/version.sh
// (for the Makefile and the scripts) read it from this line.
#pragma once

constexpr const char* TALVIK_VERSION = "4.0";
