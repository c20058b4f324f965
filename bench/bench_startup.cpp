// Start-up time: the engine started 20 times, each timed from the spawn of
// the process to the arrival of its "uciok" line; the median is the figure.
// The engine is the talvik next to this program, or the path given as the
// first argument.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_path.h"
#include "engine_process.h"

namespace {
using namespace engine_process;

constexpr int STARTS = 20;

// Milliseconds from spawn to "uciok", or a negative value when the engine
// could not be started or never answered. "uci" is written right behind the
// spawn, so the engine reads it as soon as its tables are built.
double one_start(const std::string& engine) {
    Engine e;
    double ms = -1;
    const Clock::time_point begin = Clock::now();
    if (start(e, {engine}) && send(e, "uci\n") && wait_for(e, "uciok")) ms = ms_since(begin);
    finish(e);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string engine = engine_path(argc, argv);
    std::vector<double> times;
    for (int i = 0; i < STARTS; ++i) {
        const double ms = one_start(engine);
        if (ms < 0) {
            std::printf("start-up: %s did not answer \"uci\" with \"uciok\"\n", engine.c_str());
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = (times[STARTS / 2 - 1] + times[STARTS / 2]) / 2;
    std::printf("start-up, spawn to uciok over %d starts: median %.2f ms (fastest %.2f ms, slowest %.2f ms)\n", STARTS,
                median, times.front(), times.back());
    return 0;
}
