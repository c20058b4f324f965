#pragma once
// One engine process on two pipes, the one way every bench starts an engine
// (ours or another to compare with): spawn, write, read a line with a
// deadline, wait for the end.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace engine_process {
// No answer of the engine comes later than this.
constexpr int ANSWER_TIMEOUT_MS = 60000;

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

struct Engine {
    pid_t pid = -1;
    int in = -1;   // the engine's standard input
    int out = -1;  // its standard output
    std::string pending;
};

// Starts command (the program and its arguments: an emulator may come first).
inline bool start(Engine& e, const std::vector<std::string>& command) {
    int to_engine[2], from_engine[2];
    if (command.empty() || pipe(to_engine) != 0) return false;
    if (pipe(from_engine) != 0) {
        close(to_engine[0]);
        close(to_engine[1]);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // posix_spawnp rather than fork and exec: with fork the start-up bench
    // timed about 2 ms more per start (a median of 3.8 ms against 1.8 ms on
    // the same engine). The program is looked up on PATH as a shell would.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_engine[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_engine[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_engine[1]);
    posix_spawn_file_actions_addclose(&actions, from_engine[0]);
    const int rc = posix_spawnp(&e.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_engine[0]);
    close(from_engine[1]);
    if (rc != 0) {
        close(to_engine[1]);
        close(from_engine[0]);
        e.pid = -1;
        return false;
    }
    e.in = to_engine[1];
    e.out = from_engine[0];
    return true;
}

inline bool send(Engine& e, const std::string& text) {
    return write(e.in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The next line, or false when the engine ends or stays silent too long.
inline bool next_line(Engine& e, std::string& line) {
    for (;;) {
        const size_t end = e.pending.find('\n');
        if (end != std::string::npos) {
            line = e.pending.substr(0, end);
            e.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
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

// Reads up to the first line beginning with prefix, which is left in line;
// false when none comes.
inline bool read_until(Engine& e, const char* prefix, std::string& line) {
    while (next_line(e, line))
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// Reads up to the first line beginning with prefix; false when none comes.
inline bool wait_for(Engine& e, const char* prefix, std::string* last_info = nullptr) {
    std::string line;
    while (next_line(e, line)) {
        if (line.rfind(prefix, 0) == 0) return true;
        if (last_info && line.rfind("info depth ", 0) == 0) *last_info = line;
    }
    return false;
}

// Waits for the process to end, killing it after timeout_ms; false when it
// had to be killed.
inline bool wait_for_exit(Engine& e, int timeout_ms) {
    if (e.pid <= 0) return true;
    const Clock::time_point begin = Clock::now();
    while (ms_since(begin) < timeout_ms) {
        if (waitpid(e.pid, nullptr, WNOHANG) == e.pid) return true;
        usleep(200);
    }
    kill(e.pid, SIGKILL);
    waitpid(e.pid, nullptr, 0);
    return false;
}

// Sends "quit" (or kills an engine that no longer reads) and waits for its
// end. Harmless on an engine that never started: a pid of -1 would stand for
// every process.
inline void finish(Engine& e) {
    if (e.pid > 0 && !send(e, "quit\n")) kill(e.pid, SIGKILL);
    if (e.in >= 0) close(e.in);
    if (e.out >= 0) close(e.out);
    if (e.pid > 0) waitpid(e.pid, nullptr, 0);
    e = Engine{};
}

// A fresh engine that has answered "uci" with "uciok".
inline bool ready_engine(Engine& e, const std::vector<std::string>& command) {
    return start(e, command) && send(e, "uci\n") && wait_for(e, "uciok");
}

// The number after word in line, or -1.
inline long long number_after(const std::string& line, const char* word) {
    const size_t at = line.find(word);
    if (at == std::string::npos) return -1;
    return std::strtoll(line.c_str() + at + std::strlen(word), nullptr, 10);
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace engine_process
