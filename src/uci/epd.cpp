#include "uci/epd.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "board/fen.h"
#include "board/require.h"
#include "board/wall_clock.h"
#include "search/async.h"
#include "search/transposition.h"
#include "uci/san.h"

// "--epd <ms> <rounds> <file>...": every line of a file holds a position and
// its best move ("bm") in SAN. Each position is searched quietly for <ms>
// milliseconds with an empty transposition table; a digit per position says
// whether the engine's move was the expected one.

namespace {

// The "bm" operation is looked for among the first seven tokens, and the move
// follows it, so nothing past the eighth token is ever needed.
constexpr int EPD_BM_SEARCH_LIMIT = 6;
constexpr int EPD_TOKENS_USED = EPD_BM_SEARCH_LIMIT + 2;

struct Score {
    int32_t correct = 0;
    int32_t lines = 0;

    void add(const Score& other) {
        correct += other.correct;
        lines += other.lines;
    }
};

bool is_blank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

// A token that holds no move: only white space and ';' (an empty "bm ;").
bool holds_no_move(const char* token) {
    for (; *token; ++token) {
        if (!is_blank(*token) && *token != ';') return false;
    }
    return true;
}

// Cuts the line in place at spaces, runs of spaces giving no empty tokens;
// the line end stays in the last token. Returns how many tokens were stored.
int cut_tokens(char* line, char* tokens[EPD_TOKENS_USED]) {
    int n = 0;
    char* p = line;
    while (n < EPD_TOKENS_USED) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        tokens[n++] = p;
        while (*p != ' ' && *p != '\0') ++p;
        if (*p == '\0') break;
        *p++ = '\0';
    }
    return n;
}

// Index of the "bm" token that a move follows, or -1 when the line has none.
int find_best_move_operation(char* const tokens[], int n) {
    const int last = n - 2 < EPD_BM_SEARCH_LIMIT ? n - 2 : EPD_BM_SEARCH_LIMIT;
    for (int i = 0; i <= last; ++i) {
        if (std::strcmp(tokens[i], "bm") == 0) return holds_no_move(tokens[i + 1]) ? -1 : i;
    }
    return -1;
}

// Searches one position; false when the line is not a best-move test.
bool run_line(char* line, int64_t ms, bool* solved) {
    if (holds_no_move(line)) return false;
    char* tokens[EPD_TOKENS_USED];
    const int n = cut_tokens(line, tokens);
    const int k = find_best_move_operation(tokens, n);
    if (k < 0) return false;

    const Board position = parsing_from_fen_parts(tokens, k);
    const Move expected = parsing_move_from_san(&position, tokens[k + 1]);

    // The previous search may still be on its way out after handing over its
    // move; the table is not touched while it runs.
    search_wait();
    transpositions_clear();
    const Board searched = position;
    const Move found = search_async_time(&searched, ms, false).get();
    *solved = found == expected;
    return true;
}

// Reads the next line whole, however long, with its "\n" when it has one
// (a line is cut only there: the bytes are read untranslated, CR included);
// false at the end of the file.
bool read_line(std::ifstream& file, std::string& line) {
    if (!std::getline(file, line)) return false;
    if (!file.eof()) line.push_back('\n');
    return true;
}

Score run_file(const char* name, int64_t ms) {
    std::printf("file %s : ", name);
    std::fflush(stdout);
    // Until its totals, the file's line is open: a failing step (the file, a
    // position, its move) ends it before the message.
    require_set_output_line_open(true);
    std::ifstream file(name, std::ios::binary);
    require(file.is_open(), "file %s not found\n", name);

    Score score;
    std::string line;
    while (read_line(file, line)) {
        bool solved = false;
        if (!run_line(line.data(), ms, &solved)) continue;
        score.correct += solved ? 1 : 0;
        score.lines += 1;
        std::printf("%d", solved ? 1 : 0);
        std::fflush(stdout);
    }
    // A file that opens but cannot be read (a directory, a failing disk)
    // is as unusable as a missing one, wherever the read fails.
    require(!file.bad(), "file %s not found\n", name);
    std::printf(" = %ld / %ld\n", static_cast<long>(score.correct), static_cast<long>(score.lines));
    std::fflush(stdout);
    require_set_output_line_open(false);
    return score;
}

}  // namespace

int epd_run(int argc, char** argv) {
    require(argc >= 5, "illegal argument");
    const long long ms = std::strtoll(argv[2], nullptr, 10);
    const long long rounds = std::strtoll(argv[3], nullptr, 10);
    std::printf("ms = %lld\n", ms);
    std::printf("rounds = %lld\n", rounds);
    std::fflush(stdout);
    require(rounds > 0, "illegal argument");

    const int32_t start_ms = time_now_ms();
    Score total;
    for (long long round = 1; round <= rounds; ++round) {
        std::printf("starting round %lld ...\n", round);
        std::fflush(stdout);
        Score round_score;
        for (int i = 4; i < argc; ++i) round_score.add(run_file(argv[i], ms));
        std::printf("round score %ld / %ld \n", static_cast<long>(round_score.correct),
                    static_cast<long>(round_score.lines));
        total.add(round_score);
    }
    std::printf("TOTAL EPD TEST %lld / %lld \n", static_cast<long long>(total.correct) / rounds,
                static_cast<long long>(total.lines) / rounds);
    const int32_t elapsed_ms = time_elapsed_ms(start_ms, time_now_ms());
    std::printf("time %.3fs\n", elapsed_ms / 1000.0);
    std::fflush(stdout);
    return 0;
}
