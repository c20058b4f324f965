// What an interface waits for while the table is being aged: a ponder
// search at a budget of 251 ms or more ages the whole table before it
// searches. For Hash 128, 1024, 2048 and 4096, each figure the median of
// five fresh processes:
//   - "stop" 5 ms after "go ponder wtime 60000 btime 60000 winc 1000 binc
//     1000" (Ponder on), until "bestmove";
//   - "quit" at the same moment, until the process has ended;
//   - for reference, "quit" with no search, until the process has ended: the
//     release of the table's memory, which no pass can shorten.
// The engine is the talvik next to this program, or the command given as
// the arguments (an emulator and its engine: wine build-windows/talvik.exe).
// Run it under taskset to time it on fewer cores.
#include <sched.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine_path.h"
#include "engine_process.h"

namespace {
using namespace engine_process;

constexpr int RUNS = 5;
constexpr int EXIT_TIMEOUT_MS = 60000;
constexpr const char* PONDER_GO = "go ponder wtime 60000 btime 60000 winc 1000 binc 1000\n";

// A fresh engine with Ponder on and the table of mib MiB, its ponder search
// sent 5 ms before the function returns.
bool pondering_engine(Engine& e, const std::vector<std::string>& command, int mib) {
    const bool ready = ready_engine(e, command) &&
                       send(e, "setoption name Ponder value true\nsetoption name Hash value " + std::to_string(mib) +
                                   "\nisready\n") &&
                       wait_for(e, "readyok") && send(e, "position startpos moves e2e4\n") && send(e, PONDER_GO);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ready;
}

// "stop" to "bestmove"; -1 when no answer comes.
double stop_ms(const std::vector<std::string>& command, int mib) {
    Engine e;
    double ms = -1;
    if (pondering_engine(e, command, mib)) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "stop\n") && wait_for(e, "bestmove")) ms = ms_since(begin);
    }
    finish(e);
    return ms;
}

// "quit" to the end of the process, during the ponder search or with nothing
// running; -1 when it had to be killed.
double quit_ms(const std::vector<std::string>& command, int mib, bool pondering) {
    Engine e;
    double ms = -1;
    const bool ready = pondering ? pondering_engine(e, command, mib)
                                 : ready_engine(e, command) &&
                                       send(e, "setoption name Hash value " + std::to_string(mib) + "\nisready\n") &&
                                       wait_for(e, "readyok");
    if (ready) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "quit\n") && wait_for_exit(e, EXIT_TIMEOUT_MS)) ms = ms_since(begin);
        close(e.in);
        close(e.out);
    } else {
        finish(e);
    }
    return ms;
}

int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) command.emplace_back(argv[i]);
    if (command.empty()) command.push_back(engine_path(argc, argv));

    std::printf("ageing pass: stop and quit 5 ms after %.*s, median of %d fresh processes, on %d cores\n",
                static_cast<int>(std::strlen(PONDER_GO) - 1), PONDER_GO, RUNS, usable_cores());
    for (const int mib : {128, 1024, 2048, 4096}) {
        std::vector<double> stop, quit, idle;
        for (int i = 0; i < RUNS; ++i) {
            stop.push_back(stop_ms(command, mib));
            quit.push_back(quit_ms(command, mib, true));
            idle.push_back(quit_ms(command, mib, false));
            if (stop.back() < 0 || quit.back() < 0 || idle.back() < 0) {
                std::printf("ageing pass: %s gave no answer at Hash %d\n", command.back().c_str(), mib);
                return 1;
            }
        }
        std::printf("  Hash %4d  stop to bestmove %6.1f ms  quit to exit %6.1f ms  (idle quit to exit %6.1f ms)\n", mib,
                    median(stop), median(quit), median(idle));
    }
    return 0;
}
