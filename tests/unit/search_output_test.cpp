/*
 * Checks the text the search prints, namely the bestmove, currmove and variation lines, and two
 * shortcuts that answer without searching: finding the only legal move and returning a ready
 * future. The variation tests plant table entries under keys from key_after() and let the printer
 * walk from one position to the next. They also check that this walk puts the board back and what
 * it does to the age of the entries it reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "board/fen.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "search/async.h"
#include "search/transposition.h"
#include "time_management/immediate.h"
#include "uci/output.h"

#include "captured_output.h"
#include "state_guard.h"
#include "test_positions.h"

namespace {
using SearchOutputTest = GuardedTest;

Move mv(const char* text) { return parsing_move_from_uci(text); }

// Plays the moves on a copy, so the caller's board stays at the start of the line.
uint64_t key_after(const Board& board, std::initializer_list<const char*> moves) {
    Board b = board;
    for (const char* m : moves) makemove_makef(&b, mv(m));
    return board_hash(&b);
}

std::string pv(Board& board, const char* first, int depth) {
    return captured([&] { parsing_printpv_inner(&board, mv(first), static_cast<uint8_t>(depth)); });
}
}  // namespace

TEST_F(SearchOutputTest, BestmoveLine) {
    struct Case {
        Move best, ponder;
        const char* expected;
    } cases[] = {
        {0, 0, "bestmove (none)\n"},
        {0, mv("e7e5"), "bestmove (none)\n"},
        {mv("e2e4"), 0, "bestmove e2e4\n"},
        {mv("e2e4"), mv("e7e5"), "bestmove e2e4 ponder e7e5\n"},
        {mv("a7a8q"), mv("b2b1n"), "bestmove a7a8q ponder b2b1n\n"},
        {mv("e1c1"), mv("e8g8"), "bestmove e1c1 ponder e8g8\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(captured([&] { parsing_printbestmove(c.best, c.ponder); }), c.expected);
}

TEST_F(SearchOutputTest, CurrmoveLine) {
    EXPECT_EQ(captured([] { parsing_printcurrmove(mv("g1f3"), 12, 2); }),
              "info depth 12 currmove g1f3 currmovenumber 2\n");
    // Move 0 prints as a bare "none" here, while the bestmove line writes it in parentheses.
    EXPECT_EQ(captured([] { parsing_printcurrmove(0, 1, 255); }), "info depth 1 currmove none currmovenumber 255\n");
    EXPECT_EQ(captured([] { parsing_printcurrmove(mv("h2h1r"), 200, 40); }),
              "info depth 200 currmove h2h1r currmovenumber 40\n");
}

TEST_F(SearchOutputTest, VariationFollowsTheTableUpToTheDepth) {
    Board board = parsing_from_fen(START_FEN);
    // Each entry sits under the position after the moves so far and names the next one: e2e4 leads
    // to e7e5, which leads to g1f3.
    transpositions_put(key_after(board, {"e2e4"}), 3, 0, mv("e7e5"), BOUND_EXACT);
    transpositions_put(key_after(board, {"e2e4", "e7e5"}), 2, 0, mv("g1f3"), BOUND_EXACT);
    // After g1f3 the table knows nothing; after d2d4 it knows the position but no move.
    transpositions_put(key_after(board, {"d2d4"}), 3, 0, 0, BOUND_UPPER);
    struct Case {
        const char* first;
        int depth;
        const char* expected;
    } cases[] = {
        {"e2e4", 0, ""},
        // The blank before a call cut off by the depth stays.
        {"e2e4", 1, "e2e4 "},
        {"e2e4", 2, "e2e4 e7e5 "},
        {"e2e4", 3, "e2e4 e7e5 g1f3"},
        {"e2e4", 60, "e2e4 e7e5 g1f3"},
        {"d2d4", 5, "d2d4"},
        {"g1f3", 5, "g1f3"},
    };
    for (const Case& c : cases) EXPECT_EQ(pv(board, c.first, c.depth), c.expected) << c.first << " " << c.depth;
    EXPECT_EQ(captured([&] { parsing_printpv_inner(&board, 0, 3); }), "none");
    // The depth is tested before the move, so depth 0 prints nothing, not even "none".
    EXPECT_EQ(captured([&] { parsing_printpv_inner(&board, 0, 0); }), "");
}

TEST_F(SearchOutputTest, VariationLeavesTheBoardAndRefreshesAges) {
    Board board = parsing_from_fen(KIWI_FEN);
    const Board before = board;
    const uint64_t after_castle = key_after(board, {"e1g1"});
    const uint64_t after_reply = key_after(board, {"e1g1", "e8c8"});
    transpositions_put(after_castle, 3, 0, mv("e8c8"), BOUND_EXACT);
    transpositions_put(after_reply, 3, 0, mv("d5e6"), BOUND_EXACT);
    // Probing can itself change the age, so the value is written through the returned pointer
    // after the probe.
    transpositions_probe(after_castle)->age = 12;
    transpositions_probe(after_reply)->age = 11;

    EXPECT_EQ(pv(board, "e1g1", 3), "e1g1 e8c8 d5e6");
    EXPECT_EQ(board_hash(&board), board_hash(&before));
    EXPECT_EQ(board.history_index, before.history_index);
    EXPECT_EQ(board.side_to_move, before.side_to_move);
    // Castling moves king and rook together, so both the mailbox and the piece sets must show that
    // every step was undone.
    EXPECT_EQ(std::memcmp(board.mailbox, before.mailbox, sizeof board.mailbox), 0);
    EXPECT_EQ(std::memcmp(board.sides[white].pieces, before.sides[white].pieces, sizeof before.sides[white].pieces), 0);
    EXPECT_EQ(std::memcmp(board.sides[black].pieces, before.sides[black].pieces, sizeof before.sides[black].pieces), 0);

    // Probing here would refresh again: look at the slots directly.
    auto age_of = [](uint64_t key) {
        // Slots of age 0 are passed over, and -1 reports that the key was not found.
        for (int32_t i = 0; i < transpositions::size; ++i) {
            const TranspositionEntry& slot = transpositions::array[i];
            if (slot.key == key && slot.age) return static_cast<int>(slot.age);
        }
        return -1;
    };
    // The walk reads both entries: the one at 12 keeps its age, while the one at 11 is raised to
    // 13.
    EXPECT_EQ(age_of(after_castle), 12);
    EXPECT_EQ(age_of(after_reply), 13);
}

TEST_F(SearchOutputTest, OnlyLegalMove) {
    struct Case {
        const char* fen;
        const char* expected;  // nullptr: none or several
    } cases[] = {
        {START_FEN, nullptr},
        {"7k/8/8/8/8/8/6r1/7K w - - 0 1", "h1g2"},  // the king must take the rook
        // Checked on the e-file; d1, d2, e2 and f2 are covered: f1 is the one escape.
        {"3rr1k1/8/8/8/8/8/7r/4K3 w - - 0 1", "e1f1"},
        {MATED_FEN, nullptr},      // checkmate
        {STALEMATE_FEN, nullptr},  // stalemate
        // The king is boxed in; the g-pawn's four promotions are four moves.
        {"8/6P1/8/8/8/p7/P1k5/K7 w - - 0 1", nullptr},
    };
    for (const Case& c : cases) {
        const Board board = parsing_from_fen(c.fen);
        // The result 0 stands both for no legal move and for several, so it cannot tell mate from
        // a free choice.
        EXPECT_EQ(get_only_legal_move(&board), c.expected ? mv(c.expected) : 0) << c.fen;
    }
    const Board promotions = parsing_from_fen("8/6P1/8/8/8/p7/P1k5/K7 w - - 0 1");
    MoveListEntry list[MOVE_LIST_CAPACITY];
    // The inner parentheses keep the macro from splitting its arguments at the comma in the
    // template list.
    EXPECT_EQ((movegen_generate<white, true>(&promotions, list)), 4);
}

TEST_F(SearchOutputTest, MoveNowIsReadyAtOnce) {
    for (Move m : {Move{0}, mv("e2e4")}) {
        const MoveFuture f = move_now(m);
        // Waiting on a future without shared state is undefined, so validity is asserted first.
        ASSERT_TRUE(f.valid());
        // A zero timeout does not block, and a deferred task would report deferred instead of
        // ready.
        EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(f.get(), m);
    }
}
