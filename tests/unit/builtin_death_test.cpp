// Fatal messages that only the engine's own content can reach: the book's
// lines and candidates, and FEN text given as one string. Each child sends
// its standard output to standard error, where the death test reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/fen.h"
#include "opening/book.h"

#include "fatal_exit.h"
#include "state_guard.h"

namespace {

constexpr const char* END = nullptr;

using BuiltinDeathTest = GuardedTest;

// Each move of a line is tested on the position the earlier moves left, so
// a move legal at the start is refused once its pawn has gone.
TEST_F(BuiltinDeathTest, BookLineIsCheckedMoveByMove) {
    Board board = parsing_from_fen(START_FEN);
    EXPECT_FATAL_EXIT(opening_moves_to_board(&board, "e2e4", "e7e5", "e2e4", END),
                      ::testing::Eq(std::string("illegal move e2e4\n")));
    // A White move after White's own move is Black's turn: refused as well.
    EXPECT_FATAL_EXIT(opening_moves_to_board(&board, "e2e4", "d2d4", END),
                      ::testing::Eq(std::string("illegal move d2d4\n")));
}

// Candidates are tested against the registered position itself, which
// registering does not change: Black's reply is no candidate for White.
TEST_F(BuiltinDeathTest, CandidatesAreCheckedOnTheUnchangedPosition) {
    opening_book_set_enabled(true);
    const Board board = parsing_from_fen(START_FEN);
    EXPECT_FATAL_EXIT(opening_register_multi(&board, "e2e4", "e7e5", END),
                      ::testing::Eq(std::string("illegal move e7e5\n")));
}

// A position new to the book gets a slot with its first candidate, and the
// same call fills it: the twenty-first candidate ends the process.
TEST_F(BuiltinDeathTest, NewPositionTakesAtMostTwentyCandidatesInOneCall) {
    opening_book_set_enabled(true);
    const Board board = parsing_from_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    auto register_candidates = [&](bool twenty_first) {
        const char* h = "a1a2";
        // Twenty copies, then one more when asked.
        if (!twenty_first) {
            opening_register_multi(&board, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, END);
        } else {
            opening_register_multi(&board, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, h, END);
        }
    };
    register_candidates(false);
    int slot = 0;
    while (slot < BOOK_CAPACITY && opening::openings[slot].key != board_hash(&board)) ++slot;
    ASSERT_LT(slot, BOOK_CAPACITY);
    EXPECT_EQ(opening::openings[slot].count, BOOK_MAX_CANDIDATES);

    opening_book_set_enabled(false);
    opening_book_set_enabled(true);
    EXPECT_FATAL_EXIT(register_candidates(true),
                      ::testing::Eq(std::string("too many moves for this position, size=20\n")));
}

// Fewer than four fields in one string: the message quotes the text as the
// caller gave it, also when there is nothing in it but blanks.
TEST_F(BuiltinDeathTest, OneStringFenNeedsFourFields) {
    for (const char* text : {"", "   ", "8/8/8/8/8/8/8/8 w", " a  b c "}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        EXPECT_FATAL_EXIT(parsing_from_fen(text),
                          ::testing::Eq("FEN was not comprised of at least 4 parts: '" + std::string(text) + "'\n"));
    }
}

}  // namespace
