#pragma once
// Plain types shared by every module: squares, bitboards, colours, piece
// types and the move code. Depends on nothing of ours.
#include <cstdint>

using bitboard = uint64_t;

// Squares are file + 8 * rank: a1 = 0, h1 = 7, a8 = 56, h8 = 63.
enum color : uint8_t { white = 0, black = 1 };
enum piecetype : uint8_t { king = 0, queen = 1, rook = 2, bishop = 3, knight = 4, pawn = 5, no_piece = 6 };

// Move: bits 0-5 from, 6-11 to, 12-14 promotion piecetype (0 none, 1..4 q r b n).
// 0 is "no move" everywhere.
using Move = uint16_t;
// MoveListEntry: the Move in the low half, a signed 16-bit ordering score in the high half.
using MoveListEntry = uint32_t;

// Room for every legal move of any position the FEN reader accepts (at most 218).
inline constexpr int MOVE_LIST_CAPACITY = 256;

inline constexpr Move MOVE_WHITE_CASTLE_KING = 388;    // e1g1
inline constexpr Move MOVE_WHITE_CASTLE_QUEEN = 132;   // e1c1
inline constexpr Move MOVE_BLACK_CASTLE_KING = 4028;   // e8g8
inline constexpr Move MOVE_BLACK_CASTLE_QUEEN = 3772;  // e8c8

constexpr int move_from(Move m) { return m & 63; }
constexpr int move_to(Move m) { return (m >> 6) & 63; }
constexpr int move_promotion(Move m) { return (m >> 12) & 7; }
constexpr Move make_move(int from, int to, int promotion = 0) {
    return static_cast<Move>(from | (to << 6) | (promotion << 12));
}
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
