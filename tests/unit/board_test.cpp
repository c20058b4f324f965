// The position record: Zobrist keys and hashes, the history ring, the attack
// tables and the derived knowledge computed from a placement.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "board/derived.h"
#include "board/fen.h"
#include "board/zobrist.h"
#include "moves/attacks.h"
#include "moves/makemove.h"
#include "moves/movetext.h"

namespace {

using BoardTest = ::testing::Test;

// Squares by name, "e4" and the like.
bitboard squares(std::initializer_list<const char*> names) {
    bitboard b = 0;
    for (const char* n : names) b |= square_bb((n[0] - 'a') + 8 * (n[1] - '1'));
    return b;
}
int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

TEST_F(BoardTest, ZobristKeys) {
    EXPECT_EQ(zobrist::hashes[0], 5620218620066103133ull);
    EXPECT_EQ(zobrist::hashes[768], 292217228461164842ull);
    EXPECT_EQ(zobrist::hashes[817], 17098939934655613635ull);
    // Drawn: the 768 piece keys, the four castling rights, the sixteen
    // en-passant squares of ranks 3 and 6, and the side key; nothing else.
    for (int i = 768; i < ZOBRIST_KEY_COUNT; ++i) {
        const int s = i - 768;
        const bool drawn = s == 0 || s == 7 || s == 56 || s == 63 || (s >= 16 && s < 24) || (s >= 40 && s < 48) ||
                           i == 817;
        EXPECT_EQ(zobrist::hashes[i] != 0, drawn) << "key " << i;
    }
}

TEST_F(BoardTest, StartPositionHashes) {
    const Board w = parsing_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Board b = parsing_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(board_hash(&w), 15793853166376870906ull);
    EXPECT_EQ(board_hash(&b), 3919445043667134777ull);
}

TEST_F(BoardTest, RingWrapsAfter256Moves) {
    // Knights out and back: every fourth move returns to the start position.
    Board b = parsing_from_fen(START_FEN);
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    Board after_one = b;
    makemove_makef(&after_one, parsing_move_from_uci(cycle[0]));
    Board after_two = after_one;
    makemove_makef(&after_two, parsing_move_from_uci(cycle[1]));
    for (int i = 0; i < 300; ++i) makemove_makef(&b, parsing_move_from_uci(cycle[i % 4]));

    EXPECT_EQ(b.history_index, 300 - 256);
    const HistoryEntry& latest = b.history[44];
    EXPECT_EQ(latest.hash, 15793853166376870906ull);
    EXPECT_EQ(latest.hash, zobrist_full_hash(&b));
    EXPECT_EQ(latest.halfmove_clock, 300 % 256);  // the clock is a byte too
    EXPECT_EQ(b.side_to_move, white);
    // The entry above still describes the position after move 45 (one knight
    // out), written before the wrap.
    EXPECT_EQ(b.history[45].hash, board_hash(&after_one));
    EXPECT_EQ(b.history[45].halfmove_clock, 45);
    // The entries two and four plies back, as repetition detection reads them.
    EXPECT_EQ(b.history[42].hash, board_hash(&after_two));
    EXPECT_EQ(b.history[40].hash, latest.hash);
}

struct TableCase {
    const char* name;
    bitboard got;
    bitboard want;
};

TEST_F(BoardTest, AttackTables) {
    const TableCase cases[] = {
        {"king a1", oracle_king_attacks[0], squares({"b1", "a2", "b2"})},
        {"king h8", oracle_king_attacks[63], squares({"g8", "g7", "h7"})},
        {"king e4", oracle_king_attacks[sq("e4")], squares({"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"})},
        {"knight a1", oracle_knight_attacks[0], squares({"c2", "b3"})},
        {"knight h8", oracle_knight_attacks[63], squares({"g6", "f7"})},
        {"knight b7", oracle_knight_attacks[sq("b7")], squares({"a5", "c5", "d6", "d8"})},
        {"north of a1", oracle_sliding_attacks[0][north], squares({"a2", "a3", "a4", "a5", "a6", "a7", "a8"})},
        {"south of a1", oracle_sliding_attacks[0][south], 0},
        {"north of h8", oracle_sliding_attacks[63][north], 0},
        {"north-west of h1", oracle_sliding_attacks[7][north_west],
         squares({"g2", "f3", "e4", "d5", "c6", "b7", "a8"})},
        {"east of h4", oracle_sliding_attacks[sq("h4")][east], 0},
        {"west of a4", oracle_sliding_attacks[sq("a4")][west], 0},
        {"south-east of d4", oracle_sliding_attacks[sq("d4")][south_east], squares({"e3", "f2", "g1"})},
        {"south-west of d4", oracle_sliding_attacks[sq("d4")][south_west], squares({"c3", "b2", "a1"})},
        {"north-east of g7", oracle_sliding_attacks[sq("g7")][north_east], squares({"h8"})},
        {"rook a1, pieces a4 d1", rook_attacks(0, squares({"a4", "d1", "h8"})),
         squares({"a2", "a3", "a4", "b1", "c1", "d1"})},
        {"rook a1, empty board", rook_attacks(0, 0), (BB_FILES[0] | BB_RANKS[0]) & ~square_bb(0)},
        {"bishop h8, empty board", bishop_attacks(63, 0), squares({"g7", "f6", "e5", "d4", "c3", "b2", "a1"})},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

    // Totals of the whole tables on an empty board, and the run of every ray:
    // rays 0, 1, 4, 7 toward higher squares, the others toward lower ones.
    int king_total = 0, knight_total = 0, orth_total = 0, diag_total = 0;
    for (int s = 0; s < 64; ++s) {
        king_total += bb_popcount(oracle_king_attacks[s]);
        knight_total += bb_popcount(oracle_knight_attacks[s]);
        for (int d = 0; d < 8; ++d) {
            const bitboard ray = oracle_sliding_attacks[s][d];
            (d < 4 ? orth_total : diag_total) += bb_popcount(ray);
            const bitboard higher = ~bitboard{0} << s << 1;
            EXPECT_EQ(ray & (direction_is_positive(d) ? ~higher : higher), 0u) << "square " << s << " ray " << d;
        }
    }
    EXPECT_EQ(king_total, 420);
    EXPECT_EQ(knight_total, 336);
    EXPECT_EQ(orth_total, 64 * 14);
    EXPECT_EQ(diag_total, 560);
}

TEST_F(BoardTest, KingShieldMasks) {
    const TableCase cases[] = {
        {"e1", oracle_king_pawn_shield[sq("e1")], squares({"d1", "f1", "d2", "e2", "f2", "e3"})},
        {"a1", oracle_king_pawn_shield[sq("a1")], squares({"b1", "a2", "b2", "a3"})},
        {"e2", oracle_king_pawn_shield[sq("e2")], squares({"d2", "f2", "d3", "e3", "f3"})},
        {"e4", oracle_king_pawn_shield[sq("e4")], squares({"d4", "f4", "d5", "e5", "f5"})},
        {"e5", oracle_king_pawn_shield[sq("e5")], squares({"d5", "f5", "d4", "e4", "f4"})},
        {"e7", oracle_king_pawn_shield[sq("e7")], squares({"d7", "f7", "d6", "e6", "f6", "e5"})},
        {"h8", oracle_king_pawn_shield[sq("h8")], squares({"g8", "g7", "h7", "h6"})},
        {"h6", oracle_king_pawn_shield[sq("h6")], squares({"g6", "g5", "h5", "h4"})},
        {"a3", oracle_king_pawn_shield[sq("a3")], squares({"b3", "a4", "b4"})},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(BoardTest, DerivedStartPosition) {
    const Board b = parsing_from_fen(START_FEN);
    const Side& w = b.sides[white];
    EXPECT_EQ(w.occupied, BB_RANKS[0] | BB_RANKS[1]);
    EXPECT_EQ(b.sides[black].occupied, BB_RANKS[6] | BB_RANKS[7]);
    EXPECT_EQ(w.attacks, BB_RANKS[1] | BB_RANKS[2] | squares({"b1", "c1", "d1", "e1", "f1", "g1"}));
    EXPECT_EQ(w.threats[king], w.attacks);
    EXPECT_EQ(w.threats[bishop], BB_RANKS[2]);
    EXPECT_EQ(w.threats[knight], BB_RANKS[2]);
    EXPECT_EQ(w.threats[pawn], 0u);
    EXPECT_EQ(b.sides[black].attacks, BB_RANKS[6] | BB_RANKS[5] | squares({"b8", "c8", "d8", "e8", "f8", "g8"}));

    // Two pawn records, then bishops, knights, rooks, queen, king, each type in
    // increasing square order.
    struct Record {
        int type;
        bitboard squares;
    };
    const Record want[] = {
        {pawn, BB_RANKS[2] & ~BB_FILES[7]},  // toward the a-file: a3 to g3
        {pawn, BB_RANKS[2] & ~BB_FILES[0]},
        {bishop, squares({"b2", "d2"})},
        {bishop, squares({"e2", "g2"})},
        {knight, squares({"d2", "a3", "c3"})},
        {knight, squares({"e2", "f3", "h3"})},
        {rook, squares({"b1", "a2"})},
        {rook, squares({"g1", "h2"})},
        {queen, squares({"c1", "e1", "c2", "d2", "e2"})},
        {king, squares({"d1", "f1", "d2", "e2", "f2"})},
    };
    for (int c = white; c <= black; ++c) ASSERT_EQ(b.sides[c].attack_record_count, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w.attack_records[i].type, want[i].type) << "record " << i;
        EXPECT_EQ(w.attack_records[i].squares, want[i].squares) << "record " << i;
    }
}

TEST_F(BoardTest, DerivedEdgeCases) {
    // Sliders see through the enemy king: a6 to a8 behind the king on a5 are
    // attacked. They do not see through their own king.
    const Board through = parsing_from_fen("8/8/8/k7/8/8/8/R6K b - -");
    EXPECT_EQ(through.sides[white].attacks & BB_FILES[0], BB_FILES[0] & ~square_bb(0));
    const Board own = parsing_from_fen("k7/8/8/8/K7/8/8/R7 w - -");
    EXPECT_EQ(own.sides[white].attack_records[2].squares & BB_FILES[0], squares({"a2", "a3", "a4"}));

    // No pawns: still two (empty) pawn records, the first piece is record 2.
    const Board no_pawns = parsing_from_fen("4k3/8/8/8/8/8/8/1N2K3 w - -");
    const Side& w = no_pawns.sides[white];
    EXPECT_EQ(w.attack_record_count, 4);
    EXPECT_EQ(w.attack_records[0].type, pawn);
    EXPECT_EQ(w.attack_records[0].squares, 0u);
    EXPECT_EQ(w.attack_records[1].type, pawn);
    EXPECT_EQ(w.attack_records[1].squares, 0u);
    EXPECT_EQ(w.attack_records[2].type, knight);
    EXPECT_EQ(w.attack_records[3].type, king);

    // The pawn on e5 attacks d6 in record 0 and f6 in record 1; a black pawn
    // attacks toward the a-file with record 0 too (d4 from e5).
    const Board e5 = parsing_from_fen("4k3/8/8/4P3/8/8/8/4K3 w - -");
    EXPECT_EQ(e5.sides[white].attack_records[0].squares, squares({"d6"}));
    EXPECT_EQ(e5.sides[white].attack_records[1].squares, squares({"f6"}));
    const Board black_e5 = parsing_from_fen("4k3/8/8/4p3/8/8/8/4K3 w - -");
    EXPECT_EQ(black_e5.sides[black].attack_records[0].squares, squares({"d4"}));
    EXPECT_EQ(black_e5.sides[black].attack_records[1].squares, squares({"f4"}));
    // Edge files: no wrap-around to the other side of the board.
    const Board edges = parsing_from_fen("4k3/8/8/8/8/8/P6P/4K3 w - -");
    EXPECT_EQ(edges.sides[white].attack_records[0].squares, squares({"g3"}));
    EXPECT_EQ(edges.sides[white].attack_records[1].squares, squares({"b3"}));
}

TEST_F(BoardTest, ThreatsByCheaperPieces) {
    // One white piece of each kind: each threat map holds exactly the attacks
    // of the cheaper kinds.
    const Board b = parsing_from_fen("2k5/8/8/8/8/P5K1/8/1N2BR1Q w - - 0 1");
    const Side& w = b.sides[white];
    const bitboard all = w.occupied | b.sides[black].occupied;
    const bitboard by_pawn = squares({"b4"});
    const bitboard by_knight = oracle_knight_attacks[sq("b1")];
    const bitboard by_bishop = bishop_attacks(sq("e1"), all);
    const bitboard by_rook = rook_attacks(sq("f1"), all);
    const bitboard by_queen = queen_attacks(sq("h1"), all);
    const bitboard by_king = oracle_king_attacks[sq("g3")];
    EXPECT_EQ(w.threats[pawn], 0u);
    EXPECT_EQ(w.threats[knight], by_pawn);
    EXPECT_EQ(w.threats[bishop], by_pawn);
    EXPECT_EQ(w.threats[rook], by_pawn | by_knight | by_bishop);
    EXPECT_EQ(w.threats[queen], by_pawn | by_knight | by_bishop | by_rook);
    EXPECT_EQ(w.threats[king], by_pawn | by_knight | by_bishop | by_rook | by_queen | by_king);
    EXPECT_EQ(w.attacks, w.threats[king]);
}

}  // namespace
