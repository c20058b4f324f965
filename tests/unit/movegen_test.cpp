// The legal move generator: its exact output order in each mode, pins,
// checks, en passant and castling, and the pinned-piece query.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "moves/attacks.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"

#include "test_positions.h"

namespace {

using MovegenTest = ::testing::Test;

// The generated list as move texts separated by blanks, in list order.
std::string generated(const char* fen, bool all) {
    const Board b = parsing_from_fen(fen);
    MoveListEntry list[MOVE_LIST_CAPACITY];
    int n;
    if (b.side_to_move == white)
        n = all ? movegen_generate<white, true>(&b, list) : movegen_generate<white, false>(&b, list);
    else n = all ? movegen_generate<black, true>(&b, list) : movegen_generate<black, false>(&b, list);
    std::string out;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(entry_score(list[i]), 0) << "entry " << i;
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(entry_move(list[i]), text);
        if (i) out += ' ';
        out += text;
    }
    return out;
}

struct OrderCase {
    const char* what;
    const char* fen;
    const char* all;       // full mode
    const char* tactical;  // captures and promotions mode
};

const OrderCase ORDER_CASES[] = {
    {"start position", START_FEN,
     "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 b1a3 b1c3 g1f3 g1h3", ""},
    {"promotion push", "8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8q e7e8n e7e8r e7e8b e1d1 e1f1 e1d2 e1e2 e1f2", "e7e8q e7e8n"},
    {"promotion with capture", "3r4/4P3/8/8/8/8/8/k3K3 w - -",
     "e7d8q e7d8n e7d8r e7d8b e7e8q e7e8n e7e8r e7e8b e1f1 e1e2 e1f2", "e7d8q e7d8n e7d8r e7d8b e7e8q e7e8n"},
    {"black promotion with capture", "k3K3/8/8/8/8/8/4p3/3R4 b - -",
     "e2d1q e2d1n e2d1r e2d1b e2e1q e2e1n e2e1r e2e1b a8a7 a8b7 a8b8", "e2d1q e2d1n e2d1r e2d1b e2e1q e2e1n"},
    // A pawn pinned on its capture diagonal takes the pinner and cannot push.
    {"pinned pawn takes its pinner toward the h-file", "6b1/5P2/4K3/8/8/8/8/k7 w - -",
     "f7g8q f7g8n f7g8r f7g8b e6d5 e6e5 e6f5 e6d6 e6f6 e6d7 e6e7", "f7g8q f7g8n f7g8r f7g8b"},
    {"pinned pawn takes its pinner toward the a-file", "4b3/5P2/6K1/8/8/8/8/k7 w - -",
     "f7e8q f7e8n f7e8r f7e8b g6f5 g6g5 g6h5 g6f6 g6h6 g6g7 g6h7", "f7e8q f7e8n f7e8r f7e8b"},
    {"black pinned pawn takes its pinner", "K7/8/8/8/8/4k3/5p2/6B1 b - -",
     "f2g1q f2g1n f2g1r f2g1b e3d2 e3e2 e3d3 e3f3 e3d4 e3e4 e3f4", "f2g1q f2g1n f2g1r f2g1b"},
    // Pinned on its file: pushes, no captures.
    {"pawn pinned on its file", "4r2k/8/8/8/8/3b1b2/4P3/4K3 w - -", "e2e4 e2e3 e1d1 e1f1 e1d2 e1f2", ""},
    // Pinned sliders move first, along their line; then the free pieces.
    {"pinned sliders", "4r2k/8/8/8/7b/4Q3/3P1B2/4K3 w - -",
     "f2g3 f2h4 e3e2 e3e4 e3e5 e3e6 e3e7 e3e8 d2d4 d2d3 e1d1 e1f1 e1e2", "f2h4 e3e8"},
    // Castling comes after the rook and before the king moves.
    {"black castling", "r3k3/8/8/8/8/8/8/4K3 b q -",
     "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 e8c8 e8d7 e8e7 e8f7 e8d8 e8f8", ""},
    // Single check by the bishop on b4: captures, blocks, then the king; the
    // knight on e2 is pinned and may not block. Both modes give every evasion.
    {"single check", "4r2k/8/8/8/Rb6/P7/2P1N3/1N1QK3 w - -", "a3b4 c2c3 b1d2 b1c3 d1d2 a4b4 e1f1 e1f2",
     "a3b4 c2c3 b1d2 b1c3 d1d2 a4b4 e1f1 e1f2"},
    // Double check: only the king moves, even where a piece could take.
    {"double check", "4r2k/8/8/3N4/1b6/8/8/4K3 w - -", "e1d1 e1f1 e1f2", "e1d1 e1f1 e1f2"},
    // A checker that is not defended may be taken by the king; a defended one not.
    {"undefended checker", "7k/8/8/8/8/8/4q3/4K3 w - -", "e1e2", "e1e2"},
    {"defended checker: mate", "4r2k/8/8/8/8/8/4q3/4K3 w - -", "", ""},
    {"stalemate", "k7/8/1Q6/8/8/8/8/7K b - -", "", ""},
    // Tactical mode: the king takes only undefended pieces (f1 is covered by
    // the bishop on h3).
    {"king captures", "4k3/8/8/8/8/7b/8/3nKn2 w - -", "e1d1 e1e2", "e1d1"},
};

TEST_F(MovegenTest, OrderInBothModes) {
    for (const OrderCase& c : ORDER_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(generated(c.fen, true), c.all);
        EXPECT_EQ(generated(c.fen, false), c.tactical);
    }
}

// Whether a move is in the full list, for the rules that decide single moves.
struct PresenceCase {
    const char* what;
    const char* fen;
    const char* move;
    bool present;
};

const PresenceCase PRESENCE_CASES[] = {
    // En passant that would open the king's rank is dropped.
    {"ep opens the rank to a rook", "8/8/8/r1pPK3/8/8/8/7k w - c6 0 1", "d5c6", false},
    {"ep with the rook off the rank", "8/8/8/2pPK3/r7/8/8/7k w - c6 0 1", "d5c6", true},
    {"ep opens the rank, king on the a-file", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6", false},
    {"black ep opens the rank", "7K/8/8/8/R2Pp1k1/8/8/8 b - d3 0 1", "e4d3", false},
    {"black ep, rank closed by another piece", "7K/8/8/8/RN1Pp1k1/8/8/8 b - d3 0 1", "e4d3", true},
    // In check from the pawn that just made its double push, en passant takes it.
    {"ep takes the checking pawn", "k7/8/8/4pP2/3K4/8/8/8 w - e6 0 1", "f5e6", true},
    // Castling: the squares the king crosses must be free of attacks; b1 may be attacked.
    {"f1 attacked", "1k6/8/b7/8/8/8/8/R3K2R w KQ -", "e1g1", false},
    {"f1 attacked, queen side free", "1k6/8/b7/8/8/8/8/R3K2R w KQ -", "e1c1", true},
    {"only b1 attacked", "1k6/8/8/8/8/n7/8/R3K2R w KQ -", "e1c1", true},
    {"only b1 attacked, king side", "1k6/8/8/8/8/n7/8/R3K2R w KQ -", "e1g1", true},
    {"c1 attacked", "1k6/8/8/8/8/b7/8/R3K2R w KQ -", "e1c1", false},
    {"d1 attacked", "1k1r4/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", false},
    {"g1 attacked", "1k4r1/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", false},
    {"b1 occupied", "1k6/8/8/8/8/8/8/RN2K2R w KQ -", "e1c1", false},
    {"in check", "1k2r3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", false},
    {"in check, king side", "1k2r3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", false},
    {"no right", "1k6/8/8/8/8/8/8/R3K2R w Q -", "e1g1", false},
    {"black f8 attacked", "r3k2r/8/8/8/8/8/8/4KR2 b kq -", "e8g8", false},
    {"black queen side", "r3k2r/8/8/8/8/8/8/4KR2 b kq -", "e8c8", true},
    // The king may not step back along the line of a checking slider.
    {"step back along the check", "4k3/8/8/8/8/8/8/r3K3 w - -", "e1f1", false},
};

TEST_F(MovegenTest, SingleMoveRules) {
    for (const PresenceCase& c : PRESENCE_CASES) {
        SCOPED_TRACE(c.what);
        const std::string list = " " + generated(c.fen, true) + " ";
        EXPECT_EQ(list.find(" " + std::string(c.move) + " ") != std::string::npos, c.present) << list;
    }
    // The en-passant square of the rank cases is recorded, so the dropped
    // capture is the generator's doing.
    for (const char* fen : {"8/8/8/r1pPK3/8/8/8/7k w - c6 0 1", "7K/8/8/8/R2Pp1k1/8/8/8 b - d3 0 1"}) {
        const Board b = parsing_from_fen(fen);
        EXPECT_NE(board_current(&b).en_passant, 0u) << fen;
    }
}

TEST_F(MovegenTest, PinnedPieces) {
    // White: d2 (bishop b4), e2 (rook e7), f2 (bishop g3), f1 (queen h1) are
    // pinned; c1 is not (the queen on d1 stands between), nor is the black
    // knight on f8 (a bishop behind it on the rank). Black: f7 (bishop c4).
    const Board b = parsing_from_fen("B4nk1/4rp2/8/8/1bB5/6b1/3NBR2/r1BQKN1q w - -");
    const bitboard white_pinned = square_bb(11) | square_bb(12) | square_bb(13) | square_bb(5);
    EXPECT_EQ(movegen_get_pinned(&b, white), white_pinned);
    EXPECT_EQ(movegen_get_pinned(&b, black), square_bb(53));
    // None of these four can move along its line.
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int n = movegen_generate<white, true>(&b, list);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) EXPECT_FALSE(white_pinned & square_bb(move_from(entry_move(list[i])))) << i;
}

TEST_F(MovegenTest, MostMovesOfAnyPosition) {
    // 218 legal moves, the most any position has, fit in the list.
    const Board b = parsing_from_fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    MoveListEntry list[MOVE_LIST_CAPACITY];
    EXPECT_EQ((movegen_generate<white, true>(&b, list)), 218);
}

// The generator reads the slider moves of the side to move from its attack
// records, which see through the enemy king. That equals the attacks with
// every piece as occupancy as long as no slider of the side to move attacks
// the enemy king, which holds in every position reached by legal moves:
// check it along random games from positions with many sliders.
TEST_F(MovegenTest, SliderRecordsEqualFullOccupancyAttacks) {
    const char* fens[] = {
        KIWI_FEN,
        "7N/4b1k1/2b2q2/n6n/4B3/1RR5/1K4N1/B5Q1 w - -",
        "8/2k2q2/3q4/8/8/8/1QK3Q1/8 w - -",
        "rrN1n1b1/8/1bk5/2Bn4/3K1n2/8/8/RR2N2B w - -",
    };
    uint64_t seed = 12345;
    int checked = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 20; ++game) {
            Board b = parsing_from_fen(fen);
            for (int ply = 0; ply < 60; ++ply) {
                const Side& me = b.sides[b.side_to_move];
                const bitboard occ = b.sides[white].occupied | b.sides[black].occupied;
                for (int i = 2; i + 1 < me.attack_record_count; ++i) {
                    const AttackRecord& r = me.attack_records[i];
                    if (r.type == knight) continue;
                    // The i-th record of a type belongs to that type's pieces in square order.
                    bitboard pieces = me.pieces[r.type];
                    int k = i;
                    while (k > 2 && me.attack_records[k - 1].type == r.type) --k;
                    for (int skip = i - k; skip > 0; --skip) pieces &= pieces - 1;
                    const int sq = bb_lsb(pieces);
                    const bitboard full = r.type == bishop ? bishop_attacks(sq, occ)
                                          : r.type == rook ? rook_attacks(sq, occ)
                                                           : queen_attacks(sq, occ);
                    ASSERT_EQ(r.squares, full) << fen << " game " << game << " ply " << ply << " record " << i;
                    ++checked;
                }
                MoveListEntry list[MOVE_LIST_CAPACITY];
                const int n = movegen_generate_legal(&b, list);
                if (n == 0) break;
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                makemove_makef(&b, entry_move(list[(seed >> 33) % n]));
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST_F(MovegenTest, AddAttacksWalksPiecesAndTargetsInSquareOrder) {
    // Bishops on c1 and f1, a blocker on e2: c1 reaches b2 a3 d2 e3 f4 g5 h6,
    // f1 only g2 h3 and e2; targets keep the squares of ranks 2 and 3.
    MoveListEntry list[MOVE_LIST_CAPACITY];
    MoveListEntry* cursor = list;
    const bitboard occ = square_bb(2) | square_bb(5) | square_bb(12);
    movegen_add_attacks<bishop>(&cursor, square_bb(2) | square_bb(5), occ, BB_RANKS[1] | BB_RANKS[2]);
    std::string out;
    for (MoveListEntry* p = list; p < cursor; ++p) {
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(entry_move(*p), text);
        out += out.empty() ? "" : " ";
        out += text;
    }
    EXPECT_EQ(out, "c1b2 c1d2 c1a3 c1e3 f1e2 f1g2 f1h3");
}

}  // namespace
