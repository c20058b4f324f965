#pragma once
// The squares of castling. A right is held as the rook's home square in the
// history entry's castling set; tables are [color][castling side].
#include "board/types.h"

enum castling_side : uint8_t { king_side = 0, queen_side = 1 };

// [color]
inline constexpr int CASTLING_KING_HOME[2] = {SQ_E1, SQ_E8};
// [color][castling side]: the rook's home square, which also stands for the right.
inline constexpr int CASTLING_ROOK_FROM[2][2] = {{SQ_H1, SQ_A1}, {SQ_H8, SQ_A8}};
inline constexpr int CASTLING_ROOK_TO[2][2] = {{SQ_F1, SQ_D1}, {SQ_F8, SQ_D8}};
// [color][castling side]
inline constexpr Move CASTLING_MOVE[2][2] = {{MOVE_WHITE_CASTLE_KING, MOVE_WHITE_CASTLE_QUEEN},
                                             {MOVE_BLACK_CASTLE_KING, MOVE_BLACK_CASTLE_QUEEN}};

namespace castling_detail {
constexpr bitboard squares(int first, int last) {
    bitboard b = 0;
    for (int sq = first; sq <= last; ++sq) b |= bitboard{1} << sq;
    return b;
}
}  // namespace castling_detail

// [color][castling side]: the squares between king and rook, which must be empty.
inline constexpr bitboard CASTLING_EMPTY[2][2] = {
    {castling_detail::squares(SQ_F1, SQ_G1), castling_detail::squares(SQ_B1, SQ_D1)},
    {castling_detail::squares(SQ_F8, SQ_G8), castling_detail::squares(SQ_B8, SQ_D8)}};
// [color][castling side]: the squares the king crosses and lands on, which no
// enemy piece may attack (the king's own square is checked apart).
inline constexpr bitboard CASTLING_SAFE[2][2] = {
    {castling_detail::squares(SQ_F1, SQ_G1), castling_detail::squares(SQ_C1, SQ_D1)},
    {castling_detail::squares(SQ_F8, SQ_G8), castling_detail::squares(SQ_C8, SQ_D8)}};
