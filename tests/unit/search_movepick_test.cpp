#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "captured_output.h"
#include "random_games.h"
#include "state_guard.h"
#include "test_positions.h"

#include "board/fen.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "search/movepick.h"
#include "uci/commands.h"
#include "uci/uci.h"

namespace {
using MovepickTest = GuardedTest;

struct Annotated {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    uint8_t count;
};

Annotated annotate(const Board& board, Move tt_move = 0) {
    Annotated a{};
    if (board.side_to_move == white) {
        a.count = movegen_generate<white, true>(&board, a.list);
        movepick_annotate_list<white>(&board, a.list, a.count, tt_move);
    } else {
        a.count = movegen_generate<black, true>(&board, a.list);
        movepick_annotate_list<black>(&board, a.list, a.count, tt_move);
    }
    return a;
}

// The ordering score the list gives the move; fails the test when absent.
int score_of(const Annotated& a, const char* move_text) {
    const Move m = parsing_move_from_uci(move_text);
    for (int i = 0; i < a.count; ++i) {
        if (entry_move(a.list[i]) == m) return entry_score(a.list[i]);
    }
    ADD_FAILURE() << move_text << " is not in the list";
    return 0;
}

MoveListEntry entry(Move move, int16_t score) {
    return static_cast<MoveListEntry>(move) | (static_cast<MoveListEntry>(static_cast<uint16_t>(score)) << 16);
}
}  // namespace

// Values worked out by hand from the piece-square tables; PSQT is
// (mg * phase + eg * (24 - phase)) / 24, truncated toward zero.
TEST_F(MovepickTest, StaticTermsOfOneMove) {
    struct Case {
        const char* fen;
        const char* move;
        int expected;
        const char* why;
    } cases[] = {
        {START_FEN, "g1f3", 20, "quiet move, phase 24: PSQT alone"},
        {"4k3/8/8/4p3/8/8/4N3/4K3 w - - 0 1", "e2d4", 23 - 159, "knight onto a pawn-attacked square"},
        {"4k3/8/8/4p3/8/8/4N3/4K3 w - - 0 1", "e2c3", (8 * 1 + 4 * 23) / 24, "knight onto a safe square"},
        {"qqqqk3/8/8/8/8/8/8/QQQQK1N1 w - - 0 1", "g1f3", (20 * 32 + 24 * (24 - 32)) / 24,
         "phase 32 after promotions: the end-game weight goes negative"},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 18 - 475 + (90 - 118 + 500), "queen takes a pawn-defended pawn"},
        {EN_PASSANT_FEN, "e5f6", -5 + 600, "en passant: no capture bonus, the target square is empty"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", -61 + 950 + (510 - 11 + 500),
         "capturing promotion: both bonuses, negative PSQT truncated toward zero"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", -61 + 318 + (510 - 11 + 500), "capturing under-promotion"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -61 + 950, "quiet promotion"},
    };
    for (const Case& c : cases) {
        const Board board = parsing_from_fen(c.fen);
        EXPECT_EQ(score_of(annotate(board), c.move), c.expected) << c.why << ": " << c.move;
    }
}

TEST_F(MovepickTest, BlackUsesItsOwnTablesAndThreats) {
    // The mirror of the knight case: Black's knight on e7 goes to the square
    // a white pawn on e4 attacks, and to a safe one.
    const Board mirrored = parsing_from_fen("4k3/4n3/8/8/4P3/8/8/4K3 b - - 0 1");
    const Board original = parsing_from_fen("4k3/8/8/4p3/8/8/4N3/4K3 w - - 0 1");
    const Annotated b = annotate(mirrored);
    const Annotated w = annotate(original);
    EXPECT_EQ(score_of(b, "e7d5"), score_of(w, "e2d4"));
    EXPECT_EQ(score_of(b, "e7c6"), score_of(w, "e2c3"));
    EXPECT_EQ(score_of(b, "e7d5"), 23 - 159);
}

TEST_F(MovepickTest, TableMoveAndKillerBonuses) {
    const Board board = parsing_from_fen(START_FEN);
    const Move nf3 = parsing_move_from_uci("g1f3");
    const Move nc3 = parsing_move_from_uci("b1c3");
    const Move a3 = parsing_move_from_uci("a2a3");
    const int plain_nf3 = score_of(annotate(board), "g1f3");
    const int plain_nc3 = score_of(annotate(board), "b1c3");
    const int plain_a3 = score_of(annotate(board), "a2a3");

    // The table move gets 2000 and no killer bonus on top, even as a killer.
    movepick_killer1[board.history_index] = nf3;
    movepick_killer2[board.history_index] = nc3;
    const Annotated with_tt = annotate(board, nf3);
    EXPECT_EQ(score_of(with_tt, "g1f3"), plain_nf3 + 2000);
    EXPECT_EQ(score_of(with_tt, "b1c3"), plain_nc3 + 400);
    EXPECT_EQ(score_of(with_tt, "a2a3"), plain_a3);

    // A move held by both killers gets the bonus once.
    movepick_killer1[board.history_index] = a3;
    movepick_killer2[board.history_index] = a3;
    EXPECT_EQ(score_of(annotate(board), "a2a3"), plain_a3 + 400);

    // Killers of another ring index do not count; an illegal killer matches nothing.
    movepick_killer1[board.history_index] = parsing_move_from_uci("e2e5");
    movepick_killer2[board.history_index] = 0;
    movepick_killer1[static_cast<uint8_t>(board.history_index + 1)] = nf3;
    const Annotated plain = annotate(board);
    for (int i = 0; i < plain.count; ++i) EXPECT_LT(entry_score(plain.list[i]), 400);
}

TEST_F(MovepickTest, AnnotationKeepsTheMoveInTheLowHalf) {
    const Board board = parsing_from_fen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    Annotated generated{};
    generated.count = movegen_generate<white, true>(&board, generated.list);
    Annotated a = annotate(board);
    ASSERT_EQ(a.count, generated.count);
    for (int i = 0; i < a.count; ++i) EXPECT_EQ(entry_move(a.list[i]), entry_move(generated.list[i]));
    // Count 0 touches nothing.
    MoveListEntry untouched[1] = {0x1234};
    movepick_annotate_list<white>(&board, untouched, 0, 0);
    EXPECT_EQ(untouched[0], 0x1234u);
}

TEST_F(MovepickTest, PickingIsSelectionOnePickAtATime) {
    struct Case {
        std::vector<int16_t> scores;
        std::vector<int> picked;  // indices into the original list, in pick order
    } cases[] = {
        {{5, 5, 5}, {0, 1, 2}},               // equal scores: generator order
        {{3, 9, 3, 3}, {1, 0, 2, 3}},         // entry 0 fills the winner's place and keeps its turn
        {{1, 1, 5}, {2, 1, 0}},               // ... which can put it behind a later equal entry
        {{-300, 2, -1, 2000}, {3, 1, 2, 0}},  // signed scores
    };
    for (const Case& c : cases) {
        MoveListEntry list[8];
        const int count = static_cast<int>(c.scores.size());
        for (int i = 0; i < count; ++i) list[i] = entry(static_cast<Move>(100 + i), c.scores[i]);
        for (int j = 0; j < count; ++j) {
            const MoveListEntry e = movepick_pick(list, j, count);
            EXPECT_EQ(entry_move(e), 100 + c.picked[j]) << "pick " << j;
            EXPECT_EQ(entry_score(e), c.scores[c.picked[j]]) << "the whole entry comes back";
        }
    }
}

TEST_F(MovepickTest, KillerUpdateShiftsOnlyANewMove) {
    movepick_update_killers(7, 111);
    EXPECT_EQ(movepick_killer1[7], 111);
    EXPECT_EQ(movepick_killer2[7], 0);
    movepick_update_killers(7, 222);
    EXPECT_EQ(movepick_killer1[7], 222);
    EXPECT_EQ(movepick_killer2[7], 111);
    movepick_update_killers(7, 222);  // already first: nothing moves
    EXPECT_EQ(movepick_killer1[7], 222);
    EXPECT_EQ(movepick_killer2[7], 111);
    EXPECT_EQ(movepick_killer1[8], 0);
}

// "moves" prints the values the search orders by: over positions of random
// games, every printed value equals the annotation's score without a table
// move and without killers.
TEST_F(MovepickTest, MovesCommandPrintsTheSearchOrderingValues) {
    Board* const saved = curr_board;
    int compared = 0;
    for (Board& board : random_game_positions(20261223, 8, 80)) {
        curr_board = &board;
        std::map<std::string, int> printed;
        for (const std::string& line : lines_of(captured([] { uci_cmd_moves(0, nullptr); }))) {
            const size_t at = line.find("[value = ");
            ASSERT_NE(at, std::string::npos) << line;
            printed[line.substr(0, line.find(' '))] = std::stoi(line.substr(at + 9));
        }
        const Annotated a = annotate(board);
        ASSERT_EQ(printed.size(), a.count);
        for (int i = 0; i < a.count; ++i) {
            char text[MOVE_TEXT_SIZE];
            parsing_move_to_text(entry_move(a.list[i]), text);
            ASSERT_EQ(printed.count(text), 1u) << text;
            EXPECT_EQ(printed[text], entry_score(a.list[i])) << text;
            ++compared;
        }
    }
    curr_board = saved;
    EXPECT_GT(compared, 5000);
}
