// The engine's version, written here alone: CMakeLists.txt and the Makefile
// read it from this line for the project, the archives and the package.
#pragma once

constexpr const char* TALVIK_VERSION = "4.0";
