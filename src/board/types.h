#pragma once
// Plain types shared by every module: squares, bitboards, colours, piece
// types and the move code. Depends on nothing of ours.
#include <cstdint>

using bitboard = uint64_t;

// Squares are file + 8 * rank: a1 = 0, h1 = 7, a8 = 56, h8 = 63.
// clang-format off
enum : uint8_t {
    SQ_A1, SQ_B1, SQ_C1, SQ_D1, SQ_E1, SQ_F1, SQ_G1, SQ_H1,
    SQ_A2, SQ_B2, SQ_C2, SQ_D2, SQ_E2, SQ_F2, SQ_G2, SQ_H2,
    SQ_A3, SQ_B3, SQ_C3, SQ_D3, SQ_E3, SQ_F3, SQ_G3, SQ_H3,
    SQ_A4, SQ_B4, SQ_C4, SQ_D4, SQ_E4, SQ_F4, SQ_G4, SQ_H4,
    SQ_A5, SQ_B5, SQ_C5, SQ_D5, SQ_E5, SQ_F5, SQ_G5, SQ_H5,
    SQ_A6, SQ_B6, SQ_C6, SQ_D6, SQ_E6, SQ_F6, SQ_G6, SQ_H6,
    SQ_A7, SQ_B7, SQ_C7, SQ_D7, SQ_E7, SQ_F7, SQ_G7, SQ_H7,
    SQ_A8, SQ_B8, SQ_C8, SQ_D8, SQ_E8, SQ_F8, SQ_G8, SQ_H8,
};
// clang-format on
enum color : uint8_t { white = 0, black = 1 };
enum piecetype : uint8_t { king = 0, queen = 1, rook = 2, bishop = 3, knight = 4, pawn = 5, no_piece = 6 };

// Move: bits 0-5 from, 6-11 to, 12-14 promotion piecetype (0 none, 1..4 q r b n).
// 0 is "no move" everywhere.
using Move = uint16_t;
// MoveListEntry: the Move in the low half, a signed 16-bit ordering score in the high half.
using MoveListEntry = uint32_t;

// Room for every legal move of any position the FEN reader accepts (at most 218).
inline constexpr int MOVE_LIST_CAPACITY = 256;

constexpr int move_from(Move m) { return m & 63; }
constexpr int move_to(Move m) { return (m >> 6) & 63; }
constexpr int move_promotion(Move m) { return (m >> 12) & 7; }
constexpr Move make_move(int from, int to, int promotion = 0) {
    return static_cast<Move>(from | (to << 6) | (promotion << 12));
}

inline constexpr Move MOVE_WHITE_CASTLE_KING = make_move(SQ_E1, SQ_G1);   // 388
inline constexpr Move MOVE_WHITE_CASTLE_QUEEN = make_move(SQ_E1, SQ_C1);  // 132
inline constexpr Move MOVE_BLACK_CASTLE_KING = make_move(SQ_E8, SQ_G8);   // 4028
inline constexpr Move MOVE_BLACK_CASTLE_QUEEN = make_move(SQ_E8, SQ_C8);  // 3772

constexpr int16_t entry_score(MoveListEntry e) { return static_cast<int16_t>(e >> 16); }
constexpr Move entry_move(MoveListEntry e) { return static_cast<Move>(e & 0xFFFF); }

constexpr bitboard square_bb(int sq) { return bitboard{1} << sq; }
constexpr int square_file(int sq) { return sq & 7; }
constexpr int square_rank(int sq) { return sq >> 3; }

inline int bb_lsb(bitboard b) { return __builtin_ctzll(b); }
// 63 - clz written as an exclusive-or, which compiles to the one scan instruction.
inline int bb_msb(bitboard b) { return __builtin_clzll(b) ^ 63; }
inline int bb_popcount(bitboard b) { return __builtin_popcountll(b); }
inline int bb_pop_lsb(bitboard& b) {
    int sq = __builtin_ctzll(b);
    b &= b - 1;
    return sq;
}
