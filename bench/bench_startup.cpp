// Start-up time: the engine started 20 times, each timed from the spawn of
// the process to the arrival of its "uciok" line; the median is the figure.
// The engine is the talvik next to this program, or the path given as the
// first argument.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_path.h"

extern char** environ;

namespace {
constexpr int STARTS = 20;

// Milliseconds from spawn to "uciok", or a negative value when the engine
// could not be started or never answered.
double one_start(const std::string& engine) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0) return -1;
    if (pipe(from_child) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    char* argv[] = {const_cast<char*>(engine.c_str()), nullptr};

    // The command waits in the pipe, so the engine reads it as soon as its
    // tables are built.
    const char uci[] = "uci\n";
    const bool written = write(to_child[1], uci, sizeof uci - 1) == static_cast<ssize_t>(sizeof uci - 1);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, engine.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);

    double ms = -1;
    if (rc == 0 && written) {
        std::string pending;
        char buffer[4096];
        for (ssize_t n; (n = read(from_child[0], buffer, sizeof buffer)) > 0;) {
            pending.append(buffer, static_cast<size_t>(n));
            if (pending.find("\nuciok") != std::string::npos || pending.rfind("uciok", 0) == 0) {
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
                break;
            }
        }
    }
    const char quit[] = "quit\n";
    if (rc == 0 && write(to_child[1], quit, sizeof quit - 1) < 0) kill(pid, SIGKILL);
    close(to_child[1]);
    close(from_child[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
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
