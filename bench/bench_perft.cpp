// Move generator speed: perft leaves per second on two positions, single
// thread. Where "stockfish" is on PATH its "go perft" runs on the same
// positions in the same run, and the ratio ours / theirs is printed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/zobrist.h"
#include "moves/attacks.h"
#include "moves/perft.h"

extern char** environ;

namespace {
struct BenchPosition {
    std::string name;
    std::string fen;
    int depth = 0;
    uint64_t expected = 0;
};

// The positions and their totals, shared with bench/compare_speed.py: one
// "name depth leaves FEN" a line, "#" lines aside.
std::vector<BenchPosition> read_positions(const char* path) {
    std::vector<BenchPosition> positions;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        BenchPosition p;
        if (!(fields >> p.name >> p.depth >> p.expected)) continue;
        std::getline(fields >> std::ws, p.fen);
        positions.push_back(p);
    }
    return positions;
}

double seconds_since(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// A UCI engine on two pipes.
class UciChild {
  public:
    bool start(const char* program) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0) return false;
        if (pipe(from_child) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        char* argv[] = {const_cast<char*>(program), nullptr};
        const int rc = posix_spawnp(&pid_, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        if (rc != 0) {
            close(to_child[1]);
            close(from_child[0]);
            pid_ = -1;
            return false;
        }
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
        send("uci");
        bool ready = wait_for("uciok", nullptr);
        if (ready) {
            send("setoption name Threads value 1");
            send("isready");
            ready = wait_for("readyok", nullptr);
        }
        if (!ready) stop();
        return ready;
    }

    void send(const std::string& line) {
        std::fprintf(in_, "%s\n", line.c_str());
        std::fflush(in_);
    }

    // Reads lines until one starts with prefix; the line goes to found.
    bool wait_for(const char* prefix, std::string* found) {
        char line[4096];
        while (std::fgets(line, sizeof line, out_) != nullptr) {
            if (std::strncmp(line, prefix, std::strlen(prefix)) == 0) {
                if (found != nullptr) *found = line;
                return true;
            }
        }
        return false;
    }

    // Leaves and seconds of "go perft depth" on fen; 0 leaves when it fails.
    uint64_t perft(const char* fen, int depth, double* seconds) {
        send(std::string("position fen ") + fen);
        send("isready");
        if (!wait_for("readyok", nullptr)) return 0;
        const auto begin = std::chrono::steady_clock::now();
        send("go perft " + std::to_string(depth));
        std::string line;
        if (!wait_for("Nodes searched:", &line)) return 0;
        *seconds = seconds_since(begin);
        return std::strtoull(line.c_str() + std::strlen("Nodes searched:"), nullptr, 10);
    }

    void stop() {
        if (in_ != nullptr) {
            send("quit");
            std::fclose(in_);
            in_ = nullptr;
        }
        if (out_ != nullptr) {
            std::fclose(out_);
            out_ = nullptr;
        }
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    ~UciChild() { stop(); }

  private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};
}  // namespace

int main() {
    // A comparison engine that dies must not take the bench down with it.
    std::signal(SIGPIPE, SIG_IGN);
    attacks_init();
    zobrist_init();

    UciChild stockfish;
    // Debian puts its engines in /usr/games, which is not always on PATH.
    const bool compare = stockfish.start("stockfish") || stockfish.start("/usr/games/stockfish");
    if (!compare) std::printf("stockfish not found on PATH: no comparison\n");

    const std::vector<BenchPosition> positions = read_positions(TALVIK_PERFT_TOTALS);
    if (positions.empty()) {
        std::printf("no positions in %s\n", TALVIK_PERFT_TOTALS);
        return 1;
    }
    uint64_t total_nodes = 0;
    bool all_correct = true;
    for (const BenchPosition& p : positions) {
        const Board board = parsing_from_fen(p.fen.c_str());
        const auto begin = std::chrono::steady_clock::now();
        const uint64_t nodes = perft_count(&board, p.depth);
        const double ours = seconds_since(begin);
        total_nodes += nodes;
        const double our_nps = static_cast<double>(nodes) / ours;
        std::printf("perft %-8s depth %d: %llu leaves in %.3f s = %.1f M leaves/s%s\n", p.name.c_str(), p.depth,
                    static_cast<unsigned long long>(nodes), ours, our_nps / 1e6,
                    nodes == p.expected ? "" : " WRONG COUNT");
        all_correct = all_correct && nodes == p.expected;

        if (!compare) continue;
        double theirs = 0;
        const uint64_t their_nodes = stockfish.perft(p.fen.c_str(), p.depth, &theirs);
        if (their_nodes == 0 || theirs <= 0) {
            std::printf("  stockfish gave no answer\n");
            continue;
        }
        const double their_nps = static_cast<double>(their_nodes) / theirs;
        std::printf("  stockfish        : %llu leaves in %.3f s = %.1f M leaves/s, ours/theirs = %.2f\n",
                    static_cast<unsigned long long>(their_nodes), theirs, their_nps / 1e6, our_nps / their_nps);
    }
    std::printf("total leaves %llu\n", static_cast<unsigned long long>(total_nodes));
    return all_correct ? 0 : 1;
}
