// Static evaluations per second over the evaluation suite's 72 positions and
// positions from random legal games (fixed seed, so the set and the checksum
// are the same on every run). Single thread.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "board/fen.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "moves/attacks.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "selftest/eval_suite.h"

#include "random_games.h"

namespace {

// The suite prints every position's FEN after its "testing" line; run it
// with standard output in a scratch file and read them back.
std::vector<Board> suite_positions() {
    std::vector<Board> out;
    std::FILE* scratch = std::tmpfile();
    if (!scratch) return out;
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fileno(scratch), 1);
    testuite_eval();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::rewind(scratch);
    char line[256];
    bool fen_next = false;
    while (std::fgets(line, sizeof line, scratch)) {
        if (fen_next) {
            line[std::strcspn(line, "\n")] = '\0';
            out.push_back(parsing_from_fen(line));
        }
        fen_next = std::strncmp(line, "testing ", 8) == 0;
    }
    std::fclose(scratch);
    return out;
}

void add_random_games(std::vector<Board>& out, unsigned seed, int games, int plies) {
    const std::vector<Board> positions = random_game_positions(seed, games, plies);
    out.insert(out.end(), positions.begin(), positions.end());
}

}  // namespace

int main() {
    attacks_init();
    zobrist_init();
    std::vector<Board> positions = suite_positions();
    const size_t suite_count = positions.size();
    add_random_games(positions, 20240601, 40, 120);

    using clock = std::chrono::steady_clock;
    long long checksum = 0;
    unsigned long long evaluations = 0;
    const auto start = clock::now();
    double seconds = 0;
    int passes = 0;
    // Whole passes over the set until two seconds have gone by.
    while (seconds < 2.0) {
        long long pass_sum = 0;
        for (const Board& b : positions) pass_sum += eval_evaluate(&b);
        evaluations += positions.size();
        if (passes++ == 0) checksum = pass_sum;
        seconds = std::chrono::duration<double>(clock::now() - start).count();
    }
    std::printf("positions: %zu (suite %zu, random games %zu)\n", positions.size(), suite_count,
                positions.size() - suite_count);
    std::printf("evaluations: %llu in %.3f s, %d passes\n", evaluations, seconds, passes);
    std::printf("score checksum: %lld\n", checksum);
    std::printf("evaluations per second: %.0f\n", evaluations / seconds);
    return 0;
}
