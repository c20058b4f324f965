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
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine_path.h"

namespace {
constexpr int RUNS = 5;
constexpr int ANSWER_TIMEOUT_MS = 60000;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// One engine process on two pipes.
struct Engine {
    pid_t pid = -1;
    int in = -1;   // the engine's standard input
    int out = -1;  // its standard output
    std::string pending;
};

bool start(Engine& e, const std::string& path) {
    int to_engine[2], from_engine[2];
    if (pipe(to_engine) != 0) return false;
    if (pipe(from_engine) != 0) {
        close(to_engine[0]);
        close(to_engine[1]);
        return false;
    }
    e.pid = fork();
    if (e.pid == 0) {
        dup2(to_engine[0], 0);
        dup2(from_engine[1], 1);
        close(to_engine[1]);
        close(from_engine[0]);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_engine[0]);
    close(from_engine[1]);
    e.in = to_engine[1];
    e.out = from_engine[0];
    return e.pid > 0;
}

bool send(Engine& e, const std::string& text) {
    return write(e.in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The next line, or false when the engine ends or stays silent too long.
bool next_line(Engine& e, std::string& line) {
    for (;;) {
        const size_t end = e.pending.find('\n');
        if (end != std::string::npos) {
            line = e.pending.substr(0, end);
            e.pending.erase(0, end + 1);
            return true;
        }
        pollfd p{e.out, POLLIN, 0};
        if (poll(&p, 1, ANSWER_TIMEOUT_MS) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(e.out, buffer, sizeof buffer);
        if (n <= 0) return false;
        e.pending.append(buffer, static_cast<size_t>(n));
    }
}

// Reads up to the first line beginning with prefix; false when none comes.
bool wait_for(Engine& e, const char* prefix, std::string* last_info = nullptr) {
    std::string line;
    while (next_line(e, line)) {
        if (line.rfind(prefix, 0) == 0) return true;
        if (last_info && line.rfind("info depth ", 0) == 0) *last_info = line;
    }
    return false;
}

void finish(Engine& e) {
    if (!send(e, "quit\n")) kill(e.pid, SIGKILL);
    close(e.in);
    close(e.out);
    waitpid(e.pid, nullptr, 0);
}

// A fresh engine that has answered "uci" with "uciok".
bool ready_engine(Engine& e, const std::string& path) {
    return start(e, path) && send(e, "uci\n") && wait_for(e, "uciok");
}

// The number after word in line, or -1.
long long number_after(const std::string& line, const char* word) {
    const size_t at = line.find(word);
    if (at == std::string::npos) return -1;
    return std::strtoll(line.c_str() + at + std::strlen(word), nullptr, 10);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct FirstMove {
    double ms = -1;  // "go" to "bestmove"
    long long depth = -1;
    long long nps = -1;
};

// With mib 0 the default table, the search sent as soon as "uciok" is in.
FirstMove first_move(const std::string& path, int mib) {
    Engine e;
    FirstMove result;
    if (!ready_engine(e, path)) return result;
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
double resize_to_readyok(const std::string& path) {
    Engine e;
    double ms = -1;
    if (ready_engine(e, path) && send(e, "isready\n") && wait_for(e, "readyok")) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "setoption name Hash value 4096\nisready\n") && wait_for(e, "readyok")) ms = ms_since(begin);
    }
    finish(e);
    return ms;
}

// "isready" right behind a clock search's "go" at Hash 4096, to "readyok".
double isready_during_search(const std::string& path) {
    Engine e;
    double ms = -1;
    if (ready_engine(e, path) && send(e, "setoption name Hash value 4096\nisready\n") && wait_for(e, "readyok") &&
        send(e, "position startpos moves e2e4\n")) {
        const Clock::time_point begin = Clock::now();
        if (send(e, "go wtime 60000 btime 60000\nisready\n") && wait_for(e, "readyok")) ms = ms_since(begin);
        wait_for(e, "bestmove");
    }
    finish(e);
    return ms;
}

bool failed(const char* what, const std::string& path) {
    std::printf("tables: %s: %s gave no answer\n", what, path.c_str());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string path = engine_path(argc, argv);

    std::printf("tables: first move after 1.e4, go wtime 60000 btime 60000, median of %d fresh processes\n", RUNS);
    for (const int mib : {0, 128, 512, 2048, 4096}) {
        std::vector<double> ms, depth, nps;
        for (int i = 0; i < RUNS; ++i) {
            const FirstMove m = first_move(path, mib);
            if (m.ms < 0 && failed("first move", path)) return 1;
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
        resize.push_back(resize_to_readyok(path));
        if (resize.back() < 0 && failed("setoption name Hash value 4096", path)) return 1;
        isready.push_back(isready_during_search(path));
        if (isready.back() < 0 && failed("isready during a clock search", path)) return 1;
    }
    std::printf("tables: setoption name Hash value 4096 to readyok: median %.0f ms\n", median(resize));
    std::printf("tables: isready behind go wtime 60000 btime 60000 at Hash 4096: median %.1f ms\n", median(isready));
    return 0;
}
