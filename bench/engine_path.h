#pragma once
// The engine a process bench drives: its first argument, or the talvik
// beside the bench's own executable.
#include <string>

inline std::string engine_path(int argc, char** argv) {
    if (argc > 1) return argv[1];
    std::string self = argv[0];
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/talvik";
}
