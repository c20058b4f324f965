// Move generator speed: perft leaves per second on two positions, single
// thread. Where "stockfish" is on PATH its "go perft" runs on the same
// positions in the same run, and the ratio ours / theirs is printed.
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
#include "engine_process.h"
#include "moves/attacks.h"
#include "moves/perft.h"

namespace {
using namespace engine_process;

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

// Stockfish, set to one thread; false (and nothing left running) when
// program does not start or does not answer as a UCI engine.
bool start_comparison(Engine& e, const char* program) {
    if (start(e, {program}) && send(e, "uci\n") && wait_for(e, "uciok") &&
        send(e, "setoption name Threads value 1\nisready\n") && wait_for(e, "readyok"))
        return true;
    finish(e);
    return false;
}

// Leaves and seconds of the engine's "go perft depth" on fen; 0 leaves when it fails.
uint64_t their_perft(Engine& e, const std::string& fen, int depth, double* seconds) {
    if (!send(e, "position fen " + fen + "\nisready\n") || !wait_for(e, "readyok")) return 0;
    const auto begin = std::chrono::steady_clock::now();
    std::string line;
    if (!send(e, "go perft " + std::to_string(depth) + "\n") || !read_until(e, "Nodes searched:", line)) return 0;
    *seconds = seconds_since(begin);
    return std::strtoull(line.c_str() + std::strlen("Nodes searched:"), nullptr, 10);
}
}  // namespace

int main() {
    // A comparison engine that dies must not take the bench down with it.
    std::signal(SIGPIPE, SIG_IGN);
    attacks_init();
    zobrist_init();
    const std::vector<BenchPosition> positions = read_positions(TALVIK_PERFT_TOTALS);
    if (positions.empty()) {
        std::printf("no positions in %s\n", TALVIK_PERFT_TOTALS);
        return 1;
    }

    Engine stockfish;
    // Debian puts its engines in /usr/games, which is not always on PATH.
    const bool compare = start_comparison(stockfish, "stockfish") ||
                         start_comparison(stockfish, "/usr/games/stockfish");
    if (!compare) std::printf("stockfish not found on PATH: no comparison\n");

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
        const uint64_t their_nodes = their_perft(stockfish, p.fen, p.depth, &theirs);
        if (their_nodes == 0 || theirs <= 0) {
            std::printf("  stockfish gave no answer\n");
            continue;
        }
        const double their_nps = static_cast<double>(their_nodes) / theirs;
        std::printf("  stockfish        : %llu leaves in %.3f s = %.1f M leaves/s, ours/theirs = %.2f\n",
                    static_cast<unsigned long long>(their_nodes), theirs, their_nps / 1e6, our_nps / their_nps);
    }
    std::printf("total leaves %llu\n", static_cast<unsigned long long>(total_nodes));
    if (compare) finish(stockfish);
    return all_correct ? 0 : 1;
}
