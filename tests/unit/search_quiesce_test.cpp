#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "search/iterative.h"
#include "search/quiesce.h"
#include "search/search_node.h"

#include "state_guard.h"
#include "test_positions.h"

// The ring index the ply bound counts from (kept by the root search).

namespace {
using QuiesceTest = GuardedTest;

int16_t run_quiesce(Board& board, uint8_t depth, int16_t alpha, int16_t beta) {
    return board.side_to_move == white ? quiesce<white>(&board, depth, alpha, beta)
                                       : quiesce<black>(&board, depth, alpha, beta);
}

// No capture, no promotion, no check.
constexpr const char* QUIET = "4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1";
// Black to move, checkmated by the queen on g7 (guarded by the king).
// Black's king is checked by the rook on e1 and can step aside or take nothing.
constexpr const char* CHECKED = "4k3/8/8/8/8/8/8/R3RK2 b - - 0 1";
}  // namespace

TEST_F(QuiesceTest, DepthZeroReturnsTheEvaluationOutsideTheWindow) {
    Board board = parsing_from_fen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    const int16_t e = eval_evaluate(&board);
    EXPECT_EQ(run_quiesce(board, 0, static_cast<int16_t>(e + 10), static_cast<int16_t>(e + 20)), e);
    EXPECT_EQ(run_quiesce(board, 0, static_cast<int16_t>(e - 20), static_cast<int16_t>(e - 10)), e);
}

TEST_F(QuiesceTest, QuietPositionIsFailHardAroundTheEvaluation) {
    Board board = parsing_from_fen(QUIET);
    const int16_t e = eval_evaluate(&board);
    struct Case {
        int alpha, beta, expected;
    } cases[] = {
        {e - 50, e + 50, e},       // inside the window: the evaluation
        {e + 10, e + 50, e + 10},  // below alpha: alpha
        {e - 50, e, e},            // at beta: beta
        {e - 50, e - 10, e - 10},  // above beta: beta
    };
    for (const Case& c : cases) {
        node_count = 0;
        EXPECT_EQ(run_quiesce(board, 9, static_cast<int16_t>(c.alpha), static_cast<int16_t>(c.beta)), c.expected)
            << "window " << c.alpha << " " << c.beta;
        EXPECT_EQ(node_count.load(), 1u) << "one node, no move";
    }
}

TEST_F(QuiesceTest, CheckmateScoresMinusTenThousandWhateverTheWindow) {
    Board board = parsing_from_fen(MATED_FEN);
    for (int depth : {0, 1, 9}) {
        EXPECT_EQ(run_quiesce(board, static_cast<uint8_t>(depth), -100, 100), -10000) << depth;
        EXPECT_EQ(run_quiesce(board, static_cast<uint8_t>(depth), 5000, 6000), -10000) << depth;
    }
}

TEST_F(QuiesceTest, EvasionsStayInsideTheWindow) {
    Board board = parsing_from_fen(CHECKED);
    // Depth 0 in check still searches the evasions: no stand-pat value.
    const int16_t open = run_quiesce(board, 0, -5000, 5000);
    EXPECT_GT(open, -5000);
    EXPECT_LT(open, 0) << "Black is two rooks down";
    EXPECT_EQ(run_quiesce(board, 0, static_cast<int16_t>(open - 1), static_cast<int16_t>(open + 1)), open);
    EXPECT_EQ(run_quiesce(board, 0, static_cast<int16_t>(open + 100), static_cast<int16_t>(open + 200)), open + 100);
    EXPECT_EQ(run_quiesce(board, 0, -5000, static_cast<int16_t>(open - 100)), open - 100);
}

TEST_F(QuiesceTest, LosingCapturesAreNotTried) {
    // The only capture, queen takes a pawn defended by a pawn, orders near 0.
    Board board = parsing_from_fen("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1");
    const int16_t e = eval_evaluate(&board);
    node_count = 0;
    EXPECT_EQ(run_quiesce(board, 9, -5000, 5000), e);
    EXPECT_EQ(node_count.load(), 1u);

    // A pawn capture is tried and wins the pawn.
    Board pawn_takes = parsing_from_fen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    const int16_t stand = eval_evaluate(&pawn_takes);
    node_count = 0;
    EXPECT_GT(run_quiesce(pawn_takes, 9, -5000, 5000), stand);
    EXPECT_GT(node_count.load(), 1u);
}

TEST_F(QuiesceTest, CaptureBudgetEndsTheSequence) {
    // A pawn chain to take down: with a budget of 1 only one capture is
    // played and its reply is the stand-pat value.
    Board board = parsing_from_fen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    node_count = 0;
    run_quiesce(board, 1, -5000, 5000);
    EXPECT_EQ(node_count.load(), 2u);
}

TEST_F(QuiesceTest, BoardIsRestored) {
    Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    const Board before = board;
    run_quiesce(board, 9, -12345, 12345);
    EXPECT_EQ(board.history_index, before.history_index);
    EXPECT_EQ(board.side_to_move, before.side_to_move);
    EXPECT_EQ(std::memcmp(board.mailbox, before.mailbox, sizeof board.mailbox), 0);
    EXPECT_EQ(board_hash(&board), board_hash(&before));
}

TEST_F(QuiesceTest, ChecksPastThePlyBoundAreNotFollowed) {
    Board board = parsing_from_fen(MATED_FEN);
    const int16_t e = eval_evaluate(&board);
    // The same position seen SEARCH_MAX_PLY plies below the root.
    board.history[SEARCH_MAX_PLY] = board.history[0];
    board.history_index = SEARCH_MAX_PLY;
    node_count = 0;
    EXPECT_EQ(run_quiesce(board, 9, -100, 100), e);
    EXPECT_EQ(node_count.load(), 1u);
    board.history_index = SEARCH_MAX_PLY - 1;
    board.history[SEARCH_MAX_PLY - 1] = board.history[0];
    EXPECT_EQ(run_quiesce(board, 9, -100, 100), -10000);
}
