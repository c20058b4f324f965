// Runs every file of the given corpus directories (or single files) through
// a fuzz target once, for builds without libFuzzer. A broken invariant or a
// sanitizer report ends the run with a failure, as under libFuzzer.
//
//   replay_<target> [--show-output] <directory or file>...
//
// The target's own output goes to /dev/null unless --show-output is given.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
std::vector<std::filesystem::path> inputs_of(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    return files;
}
}  // namespace

int main(int argc, char** argv) {
    bool show_output = false;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--show-output") == 0) {
            show_output = true;
            continue;
        }
        if (!std::filesystem::exists(argv[i])) {
            std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
            return 2;
        }
        for (const auto& file : inputs_of(argv[i])) files.push_back(file);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--show-output] <corpus directory or file>...\n", argv[0]);
        return 2;
    }
    if (!show_output && !std::freopen("/dev/null", "w", stdout)) {
        std::fprintf(stderr, "cannot silence standard output\n");
        return 2;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Announced first, so that the input of a crash is the last one named.
        std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
        // A copy of exactly the input's size lets the sanitizer see reads past its end.
        auto* data = new uint8_t[bytes.size() ? bytes.size() : 1];
        std::copy(bytes.begin(), bytes.end(), data);
        LLVMFuzzerTestOneInput(data, bytes.size());
        delete[] data;
    }
    std::fprintf(stderr, "replayed %zu inputs\n", files.size());
    return 0;
}
