// UCI move text: reading it into codes, writing codes back, the messages of
// malformed text, and the legality test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/fen.h"
#include "moves/movegen.h"
#include "moves/movetext.h"

#include "fatal_exit.h"
#include "test_positions.h"

namespace {

using MovetextTest = ::testing::Test;

struct ReadCase {
    const char* text;
    unsigned code;
};

const ReadCase READ_CASES[] = {
    {"e2e4", 1804},
    {"e1g1", 388},
    {"e1c1", 132},
    {"e8g8", 4028},
    {"e8c8", 3772},
    {"a1h8", 63 << 6},
    {"e7e8q", 7988},
    {"e7e8r", 3892 + 2 * 4096},
    {"e7e8b", 3892 + 3 * 4096},
    {"e7e8n", 20276},
    // "k" is no promotion, "p" and anything else give fields that no legal
    // move carries; from six characters on nothing after the squares counts.
    {"e7e8k", 3892},
    {"e7e8p", 3892 + 5 * 4096},
    {"e7e8x", 3892 + 6 * 4096},
    {"e7e8Q", 3892 + 6 * 4096},
    {"e7e8qq", 3892},
    {"e2e4xyz", 1804},
};

TEST_F(MovetextTest, ReadsCodes) {
    for (const ReadCase& c : READ_CASES) EXPECT_EQ(parsing_move_from_uci(c.text), c.code) << c.text;
}

struct FatalCase {
    const char* text;
    const char* message;
};

// clang-format off
const FatalCase FATAL_CASES[] = {
    {"e2e", "illegal uci move: e2e\n"},
    {"", "illegal uci move: \n"},
    {"i2e4", "illegal uci square: i2e4\n"},
    {"e0e4", "illegal uci square: e0e4\n"},
    {"E2e4", "illegal uci square: E2e4\n"},
    {"e2e9", "illegal uci square: e9\n"},
    {"e2i4q", "illegal uci square: i4q\n"},
};
// clang-format on

TEST_F(MovetextTest, MalformedTextIsFatal) {
    for (const FatalCase& c : FATAL_CASES) {
        EXPECT_FATAL_EXIT(parsing_move_from_uci(c.text), ::testing::Eq(std::string(c.message))) << c.text;
    }
}

TEST_F(MovetextTest, WritesText) {
    char text[MOVE_TEXT_SIZE];
    const struct {
        Move code;
        const char* text;
    } cases[] = {{0, "none"},
                 {1804, "e2e4"},
                 {388, "e1g1"},
                 {7988, "e7e8q"},
                 {20276, "e7e8n"},
                 {3892 + 2 * 4096, "e7e8r"},
                 {3892 + 3 * 4096, "e7e8b"},
                 {63 << 6, "a1h8"}};
    for (const auto& c : cases) {
        parsing_move_to_text(c.code, text);
        EXPECT_STREQ(text, c.text);
    }
    // Every generated move reads back from its text as the same code.
    for (const char* fen : {KIWI_FEN, "rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR w KQkq - 0 5",
                            "rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR b KQkq - 0 5"}) {
        const Board b = parsing_from_fen(fen);
        MoveListEntry list[MOVE_LIST_CAPACITY];
        const int n = movegen_generate_legal(&b, list);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            parsing_move_to_text(entry_move(list[i]), text);
            EXPECT_EQ(parsing_move_from_uci(text), entry_move(list[i])) << fen << " " << text;
        }
    }
}

struct ValidCase {
    const char* fen;
    Move move;
    bool valid;
};

TEST_F(MovetextTest, LegalityTest) {
    constexpr const char* PROMOTION = "8/4P3/8/8/8/8/8/k3K3 w - -";
    // The knight on e2 is pinned by the rook on e8: its moves are pseudo-legal only.
    constexpr const char* PINNED = "4r2k/8/8/8/8/8/4N3/4K3 w - -";
    const ValidCase cases[] = {
        {START_FEN, parsing_move_from_uci("e2e4"), true},
        {START_FEN, parsing_move_from_uci("g1f3"), true},
        {START_FEN, parsing_move_from_uci("e2e5"), false},
        {START_FEN, parsing_move_from_uci("e7e5"), false},  // the other side's move
        {START_FEN, 0, false},
        {PROMOTION, parsing_move_from_uci("e7e8q"), true},
        {PROMOTION, parsing_move_from_uci("e7e8n"), true},
        {PROMOTION, parsing_move_from_uci("e7e8"), false},
        {PROMOTION, parsing_move_from_uci("e7e8p"), false},
        {PROMOTION, parsing_move_from_uci("e7e8x"), false},
        {PROMOTION, parsing_move_from_uci("e7e8k"), false},
        {PINNED, parsing_move_from_uci("e2c3"), false},
        {PINNED, parsing_move_from_uci("e1d1"), true},
        // A promotion field on a move that is no promotion.
        {PINNED, parsing_move_from_uci("e1d1q"), false},
        // No legal move at all.
        {"4r2k/8/8/8/8/8/4q3/4K3 w - -", parsing_move_from_uci("e1e2"), false},
    };
    for (const ValidCase& c : cases) {
        const Board b = parsing_from_fen(c.fen);
        EXPECT_EQ(parsing_is_valid_move(&b, c.move), c.valid) << c.fen << " move " << c.move;
    }
}

}  // namespace
