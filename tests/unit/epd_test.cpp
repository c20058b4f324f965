#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "search/async.h"
#include "search/timers.h"
#include "search/transposition.h"
#include "uci/epd.h"

#include "captured_output.h"
#include "state_guard.h"

namespace {

using EpdTest = GuardedTest;

// A mate in one: the search stops as soon as it finds it, whatever the time.
constexpr const char* MATE_LINE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"back rank mate\";";

// The file's bytes are read as they are: a CR stays in the line, a Ctrl-Z
// byte is an ordinary character, and a last line without a line end counts.
TEST_F(EpdTest, LinesAreReadWholeWithTheirBytesUntranslated) {
    const std::string path = testing::TempDir() + "talvik_epd_bytes.epd";
    {
        std::ofstream file(path, std::ios::binary);
        file << MATE_LINE << "\r\n"
             << "\x1a\n"
             << std::string(5000, ' ') << MATE_LINE << "\n"
             << MATE_LINE;
    }
    std::vector<std::string> words = {"talvik", "--epd", "20", "1", path};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());

    int status = -1;
    const std::string out = captured([&] { status = epd_run(static_cast<int>(argv.size()), argv.data()); });
    std::remove(path.c_str());

    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("file " + path + " : 111 = 3 / 3\n"), std::string::npos) << out;
}

}  // namespace
