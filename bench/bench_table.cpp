// Large tables in fresh processes, each figure the median of five:
//   - the first move of a game, "go wtime 60000 btime 60000" after 1.e4,
//     with the default table sent right behind "uciok", and with Hash 128,
//     512, 2048 and 4096 set first: the time from "go" to "bestmove", and
//     the depth and speed of the last report before it;
//   - "setoption name Hash value 4096" until "readyok";
//   - "isready" sent right behind that clock search's "go" at Hash 4096,
//     until "readyok".
// The engine is the talvik next to this program, or the path given as the
// first argument.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_path.h"
#include "engine_process.h"

namespace {
using namespace engine_process;

constexpr int RUNS = 5;

struct FirstMove {
    double ms = -1;  // "go" to "bestmove"
    long long depth = -1;
    long long nps = -1;
};

// With mib 0 the default table, the search sent as soon as "uciok" is in.
FirstMove first_move(const std::vector<std::string>& command, int mib) {
    Engine e;
    FirstMove result;
    if (!ready_engine(e, command)) return result;
    std::string info;
    const bool set = mib == 0 || (send(e, "setoption name Hash value " + std::to_string(mib) + "\nisready\n") &&
                                  wait_for(e, "readyok"));
    if (set && send(e, "position startpos moves e2e4\n")) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "go wtime 60000 btime 60000\n") && wait_for(e, "bestmove", &info)) {
            result.ms = ms_since(begin);
            result.depth = number_after(info, "info depth ");
            result.nps = number_after(info, " nps ");
        }
    }
    finish(e);
    return result;
}

// "setoption name Hash value 4096" and "isready" to "readyok".
double resize_to_readyok(const std::vector<std::string>& command) {
    Engine e;
    double ms = -1;
    if (ready_engine(e, command) && send(e, "isready\n") && wait_for(e, "readyok")) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "setoption name Hash value 4096\nisready\n") && wait_for(e, "readyok")) ms = ms_since(begin);
    }
    finish(e);
    return ms;
}

// "isready" right behind a clock search's "go" at Hash 4096, to "readyok".
double isready_during_search(const std::vector<std::string>& command) {
    Engine e;
    double ms = -1;
    if (ready_engine(e, command) && send(e, "setoption name Hash value 4096\nisready\n") && wait_for(e, "readyok") &&
        send(e, "position startpos moves e2e4\n")) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "go wtime 60000 btime 60000\nisready\n") && wait_for(e, "readyok")) ms = ms_since(begin);
        wait_for(e, "bestmove");
    }
    finish(e);
    return ms;
}

bool failed(const char* what, const std::vector<std::string>& command) {
    std::printf("tables: %s: %s gave no answer\n", what, command.front().c_str());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> command{engine_path(argc, argv)};

    std::printf("tables: first move after 1.e4, go wtime 60000 btime 60000, median of %d fresh processes\n", RUNS);
    for (const int mib : {0, 128, 512, 2048, 4096}) {
        std::vector<double> ms, depth, nps;
        for (int i = 0; i < RUNS; ++i) {
            const FirstMove m = first_move(command, mib);
            if (m.ms < 0 && failed("first move", command)) return 1;
            ms.push_back(m.ms);
            depth.push_back(static_cast<double>(m.depth));
            nps.push_back(static_cast<double>(m.nps));
        }
        const std::string table = mib == 0 ? "default table" : "Hash " + std::to_string(mib);
        std::printf("  %-13s go to bestmove %6.0f ms, last report depth %2.0f, %9.0f nps\n", table.c_str(), median(ms),
                    median(depth), median(nps));
    }

    std::vector<double> resize, isready;
    for (int i = 0; i < RUNS; ++i) {
        resize.push_back(resize_to_readyok(command));
        if (resize.back() < 0 && failed("setoption name Hash value 4096", command)) return 1;
        isready.push_back(isready_during_search(command));
        if (isready.back() < 0 && failed("isready during a clock search", command)) return 1;
    }
    std::printf("tables: setoption name Hash value 4096 to readyok: median %.0f ms\n", median(resize));
    std::printf("tables: isready behind go wtime 60000 btime 60000 at Hash 4096: median %.1f ms\n", median(isready));
    return 0;
}
