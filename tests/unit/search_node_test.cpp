/*
 * Calls single search nodes directly and checks their rules one at a time: draws, static cuts,
 * extensions, the null move, the stop flag, the ply bound and table cut-offs. Each test builds a
 * board, runs it through node(), and then judges by the score, by node_count, or by which entries
 * appeared in the transposition table. Because entries outlive a call, cases that share a position
 * clear the table first. The distance from the root is taken from search_root_history_index and
 * the board's own history index, so some tests set these by hand.
 */
#include <gtest/gtest.h>

#include "board/derived.h"
#include "board/fen.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "moves/makemove.h"
#include "moves/movetext.h"
#include "search/async.h"
#include "search/iterative.h"
#include "search/quiesce.h"
#include "search/search_node.h"
#include "search/transposition.h"

#include "state_guard.h"
#include "test_positions.h"

namespace {
using SearchNodeTest = GuardedTest;

// The default window is wider than the mate scores in these tests, such as -10003, so they come
// back unclipped. The side to move selects the template instance, and a mismatch would search for
// the wrong colour.
int16_t node(Board& board, int depth, int alpha = -12345, int beta = 12345, bool null_allowed = false) {
    const auto d = static_cast<uint8_t>(depth);
    const auto a = static_cast<int16_t>(alpha);
    const auto b = static_cast<int16_t>(beta);
    // A node leaves the derived knowledge of some position below it behind.
    derived_knowledge_compute(&board);
    return board.side_to_move == white ? search_node<white>(&board, d, a, b, null_allowed)
                                       : search_node<black>(&board, d, a, b, null_allowed);
}

// Playing the moves fills the history ring with the earlier hashes and clocks that repetition
// checks need; a FEN alone supplies only the final position.
Board after_moves(const char* fen, std::initializer_list<const char*> moves) {
    Board board = parsing_from_fen(fen);
    for (const char* m : moves) makemove_makef(&board, parsing_move_from_uci(m));
    return board;
}

// Black to move and checkmated; White has a queen.
constexpr const char* MATED = "6k1/6Q1/6K1/8/8/8/8/8 b - - 0 80";
// White a queen and a knight up; the knights can shuffle back and forth.
constexpr const char* QUEEN_UP = "n3k3/8/8/8/8/8/8/QN2K3 w - - 0 1";
}  // namespace

TEST_F(SearchNodeTest, FiftyMoveRuleComesBeforeMate) {
    Board at_100 = parsing_from_fen("6k1/6Q1/6K1/8/8/8/8/8 b - - 100 80");
    EXPECT_EQ(node(at_100, 3), 0);
    Board at_99 = parsing_from_fen("6k1/6Q1/6K1/8/8/8/8/8 b - - 99 80");
    // The remaining depth is added to the mate value: 10000 + 3 here, 10000 + 1 below. A mate
    // nearer the root has more depth left and so the larger score.
    EXPECT_EQ(node(at_99, 3), -10003);
    Board mated = parsing_from_fen(MATED);
    EXPECT_EQ(node(mated, 1), -10001) << "quicker mates score higher for the winner";
}

TEST_F(SearchNodeTest, RepetitionNeedsAClockOfFour) {
    // Both knights go out and return, so after four plies the starting position stands again with
    // a clock of 4.
    Board repeated = after_moves(QUEEN_UP, {"b1c3", "a8b6", "c3b1", "b6a8"});
    ASSERT_EQ(board_current(&repeated).halfmove_clock, 4);
    EXPECT_EQ(node(repeated, 2), 0);

    Board fresh = parsing_from_fen(QUEEN_UP);
    const int16_t searched = node(fresh, 2);
    EXPECT_GT(searched, 500);
    // Both boards have the same hash, so without clearing the second call could answer from the
    // first one's entry.
    transpositions_clear();
    repeated.history[repeated.history_index].halfmove_clock = 3;
    EXPECT_EQ(node(repeated, 2), searched) << "with a clock of 3 nothing is compared";
}

TEST_F(SearchNodeTest, RepetitionLooksBackTwoToFourteenPliesAroundTheRing) {
    struct Case {
        int index, back;
        bool draw;
    } cases[] = {
        {20, 2, true}, {20, 14, true}, {20, 16, false}, {20, 3, false}, {5, 10, true},  // entry 251
    };
    // The current entry is moved to the chosen ring index and its hash planted the given distance
    // back. The clock of 20 exceeds every distance used, so the refusal at 16 comes from the limit
    // of 14 and the one at 3 from the odd distance.
    for (const Case& c : cases) {
        Board board = parsing_from_fen(QUEEN_UP);
        const HistoryEntry now = board.history[0];
        board.history[c.index] = now;
        board.history[c.index].halfmove_clock = 20;
        board.history_index = static_cast<uint8_t>(c.index);
        // The cast wraps around the ring: 5 - 10 gives 251.
        board.history[static_cast<uint8_t>(c.index - c.back)].hash = now.hash;
        // Makes the tested node the root, so that its ring index does not count as distance from
        // the root.
        search_root_history_index = board.history_index;
        transpositions_clear();
        const int16_t score = node(board, 1);
        if (c.draw) {
            EXPECT_EQ(score, 0) << c.index << " back " << c.back;
        } else {
            EXPECT_GT(score, 500) << c.index << " back " << c.back;
        }
    }
}

TEST_F(SearchNodeTest, DrawScoreFollowsContemptPhaseAndRootSide) {
    eval_set_contempt_factor(100);
    // Full material (phase 24), White the root side.
    Board white_to_move = after_moves(START_FEN, {"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(node(white_to_move, 2), -100) << "a draw is bad for the root side";
    Board black_to_move = after_moves(START_FEN, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});
    EXPECT_EQ(node(black_to_move, 2), 100) << "and good for its opponent";
    // Queen and two knights: phase 6.
    Board small = after_moves(QUEEN_UP, {"b1c3", "a8b6", "c3b1", "b6a8"});
    // Contempt is scaled by phase: 100 * 6 / 24 = 25, negative for the root side.
    EXPECT_EQ(node(small, 2), -25);
    eval_set_contempt_factor(-100);
    EXPECT_EQ(node(small, 2), 25);

    // Stalemate, Black the root side, phase 4 (a queen): 100 * 4 / 24 = 16.
    eval_set_contempt_factor(100);
    Board stalemate = parsing_from_fen(STALEMATE_FEN);
    EXPECT_EQ(node(stalemate, 3), -16);
    eval_set_contempt_factor(0);
    EXPECT_EQ(node(stalemate, 3), 0);
}

TEST_F(SearchNodeTest, StaticCutNearTheLeaves) {
    Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    // The cut needs the evaluation minus the margin to be strictly above beta. At depth 2 the
    // margin is 510: beta e - 511 is cut, e - 510 is not. At depth 1 the same holds around 320.
    const int e = eval_evaluate(&board);
    struct Case {
        int depth, beta;
        bool cut;
    } cases[] = {
        {2, e - 511, true},  {2, e - 510, false}, {1, e - 321, true},
        {1, e - 320, false}, {1, -10000, false},  // mate-range windows are never cut
    };
    for (const Case& c : cases) {
        transpositions_clear();
        // The counter adds up over calls, and a count of 1 must mean this node alone.
        node_count = 0;
        const int16_t score = node(board, c.depth, c.beta - 1, c.beta);
        if (c.cut) {
            const int margin = c.depth == 1 ? 320 : 510;
            EXPECT_EQ(score, e - margin) << "depth " << c.depth;
            EXPECT_EQ(node_count.load(), 1u) << "no move searched at depth " << c.depth;
        } else {
            EXPECT_GT(node_count.load(), 1u) << "depth " << c.depth << " beta " << c.beta;
        }
    }
}

TEST_F(SearchNodeTest, ForcedReplyKeepsTheDepthAndStoresNothing) {
    // King takes the rook: the only legal move.
    Board board = parsing_from_fen("7k/8/8/8/8/8/6r1/7K w - - 0 1");
    const uint64_t key = board_hash(&board);
    Board child = board;
    makemove_makef(&child, parsing_move_from_uci("h1g2"));
    node(board, 2);
    EXPECT_EQ(transpositions_probe(key), nullptr);
    const TranspositionEntry* reply = transpositions_probe(board_hash(&child));
    ASSERT_NE(reply, nullptr);
    // The child would normally have depth 1; 2 shows that a forced reply costs no depth.
    EXPECT_EQ(reply->depth, 2);
}

TEST_F(SearchNodeTest, CheckExtensionNeedsAQueensWorth) {
    struct Case {
        const char* fen;
        int stored_depth;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4QK2 b - - 0 1", 2},   // queen alone: 950
        {"4k3/8/8/8/8/8/8/B3RK2 b - - 0 1", 1},  // rook and bishop: 830
    };
    for (const Case& c : cases) {
        transpositions_clear();
        Board board = parsing_from_fen(c.fen);
        // Black is in check at depth 1. A stored depth of 2 means the node was extended by one
        // ply, 1 that it was not.
        node(board, 1);
        const TranspositionEntry* entry = transpositions_probe(board_hash(&board));
        ASSERT_NE(entry, nullptr) << c.fen;
        EXPECT_EQ(entry->depth, c.stored_depth) << c.fen;
    }
}

TEST_F(SearchNodeTest, NullMoveNeedsMaterialDepthAndPermission) {
    // The null move leaves its position in the ring entry above the node; at
    // depth 4 its reply is a depth-1 node, which stores under that key.
    struct Case {
        const char* fen;
        bool null_allowed;
        bool tried;
    } cases[] = {
        {"4k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1", true, true},    // rook and two pawns: 690
        {"4k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1", false, false},  // first move or re-search
        {"4k3/pp6/8/8/8/8/PP6/B3K3 w - - 0 1", true, false},   // bishop and two pawns: 500
        {"4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1", true, false},     // in check
    };
    for (const Case& c : cases) {
        // The first two cases share a position, so an entry left by the first would make the
        // second look as if it had tried the null move.
        transpositions_clear();
        Board board = parsing_from_fen(c.fen);
        // Passing changes only the side to move in these positions, so flipping that one key gives
        // the hash after the null move.
        const uint64_t null_key = board_hash(&board) ^ zobrist::hashes[ZOBRIST_BLACK_TO_MOVE];
        node(board, 4, -12345, 12345, c.null_allowed);
        EXPECT_EQ(transpositions_probe(null_key) != nullptr, c.tried) << c.fen << " null allowed " << c.null_allowed;
    }
}

TEST_F(SearchNodeTest, NullMovePassesAndRestores) {
    // En passant is possible, so passing also drops its key.
    Board board = parsing_from_fen(EN_PASSANT_FEN);
    Board passed = parsing_from_fen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3");
    const Board before = board;
    // At depth 3 the reply is the quiescence search of the passed position.
    const int16_t v = null_search<white>(&board, 3, 50);
    // The null search asks only whether the score reaches 50. From the opponent's side the window
    // 49 to 50 becomes -50 to -49, and the result is negated back.
    const int16_t expected = static_cast<int16_t>(-quiesce<black>(&passed, 9, -50, -49));
    EXPECT_EQ(v, expected);
    // The ring entry written for the pass stays readable after the return, although history_index
    // has gone back. Its hash, updated step by step, must equal one computed from scratch.
    EXPECT_EQ(board.history[1].hash, zobrist_full_hash(&passed));
    EXPECT_EQ(board.history[1].en_passant, 0u);
    EXPECT_EQ(board.history[1].halfmove_clock, 0);
    EXPECT_EQ(board.history[1].captured, no_piece);
    EXPECT_EQ(board.history_index, before.history_index);
    EXPECT_EQ(board.side_to_move, white);
    EXPECT_EQ(board_hash(&board), board_hash(&before));
    EXPECT_EQ(board.sides[black].attacks, before.sides[black].attacks) << "derived knowledge recomputed";
}

TEST_F(SearchNodeTest, StopFlagEndsNodesAfterTheirFirstMove) {
    Board board = parsing_from_fen(START_FEN);
    search_async_stop();
    EXPECT_EQ(node(board, 3), 0);
    // The 0 of an interrupted node is no real score; stored, it could later cut off a search that
    // trusts it.
    EXPECT_EQ(transpositions_probe(board_hash(&board)), nullptr) << "nothing stored";
}

TEST_F(SearchNodeTest, PlyBoundHandsOverToTheQuiescenceSearch) {
    // Black in check by a queen would be extended; past the bound the node
    // is a quiescence leaf: nothing is stored.
    Board board = parsing_from_fen("4k3/8/8/8/8/8/8/4QK2 b - - 0 1");
    // The node reads hash and clock from the entry at history_index, so that entry must be filled
    // before the index moves.
    board.history[SEARCH_MAX_PLY] = board.history[0];
    board.history_index = SEARCH_MAX_PLY;
    node(board, 3);
    EXPECT_EQ(transpositions_probe(board_hash(&board)), nullptr);
    search_root_history_index = SEARCH_MAX_PLY;  // the same node at the root
    node(board, 3);
    EXPECT_NE(transpositions_probe(board_hash(&board)), nullptr);
}

TEST_F(SearchNodeTest, TableCutOffsByBound) {
    Board board = parsing_from_fen(START_FEN);
    const uint64_t key = board_hash(&board);
    struct Case {
        uint8_t bound;
        int16_t stored;
        int alpha, beta, expected;
    } cases[] = {
        {BOUND_EXACT, 77, -100, 100, 77},
        {BOUND_LOWER, 150, -100, 100, 100},
        {BOUND_UPPER, -150, -100, 100, -100},
    };
    for (const Case& c : cases) {
        transpositions_clear();
        transpositions_put(key, 5, c.stored, 0, c.bound);
        node_count = 0;
        EXPECT_EQ(node(board, 5, c.alpha, c.beta), c.expected) << "bound " << int(c.bound);
        EXPECT_EQ(node_count.load(), 1u);
    }
    // A shallower entry only gives its move.
    transpositions_clear();
    // Depth 2 is below the 3 asked for, so the stored 77 may not end the node and moves are
    // searched.
    transpositions_put(key, 2, 77, 0, BOUND_EXACT);
    node_count = 0;
    node(board, 3, -100, 100);
    EXPECT_GT(node_count.load(), 1u);
}
