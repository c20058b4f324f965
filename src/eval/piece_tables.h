#pragma once
// Piece values, game-phase weights and the piece-square tables shared by the
// FEN reader, make/take-back, the evaluation and move ordering.
#include <cstdint>

#include "board/types.h"

// [piece type], in piecetype order: king, queen, rook, bishop, knight, pawn.
inline constexpr int16_t EVAL_PIECE[6] = {2000, 950, 510, 320, 318, 90};
inline constexpr uint8_t EVAL_PHASE[6] = {0, 4, 2, 1, 1, 0};
// The phase of both full sets of pieces (24): the middle game's whole weight.
// Promotions can take the phase beyond it; nothing caps it.
inline constexpr int EVAL_PHASE_FULL = 2 * (EVAL_PHASE[queen] + 2 * EVAL_PHASE[rook] + 2 * EVAL_PHASE[bishop] +
                                            2 * EVAL_PHASE[knight]);

using PieceTable = int8_t[6][64];

namespace piece_tables_detail {
struct Table {
    int8_t v[6][64];
};
// The tables below are written as a person reads a board, rank 8 first.
// Indexed by square (a1 = 0) that layout is exactly White's table mirrored
// top to bottom, which is Black's table; White's is the flip of it.
// clang-format off
inline constexpr Table READ_MG = {{
    { // king
        -20, -20, -20, -20, -20, -20, -20, -20,  // rank 8
        -20, -20, -30, -30, -30, -30, -20, -20,  // rank 7
        -20, -30, -30, -40, -40, -30, -30, -20,  // rank 6
        -20, -30, -40, -40, -40, -40, -30, -20,  // rank 5
        -15, -30, -30, -40, -40, -30, -30, -15,  // rank 4
        -10, -15, -30, -30, -30, -30, -15, -10,  // rank 3
          5,   0,  -5, -20, -20, -20,   5,  10,  // rank 2
         15,  15,   5, -10, -10, -15,  20,  20,  // rank 1
    },
    { // queen
        -12,  -8,  -4,   0,   0,  -4,  -8, -12,  // rank 8
         -8,  -4,   0,   4,   4,   4,   0,  -4,  // rank 7
         -4,   0,   4,   8,   8,   8,   4,   0,  // rank 6
          0,   4,   8,  12,  12,   8,   4,   0,  // rank 5
          0,   4,   8,  12,  12,   8,   4,   0,  // rank 4
         -4,   0,   4,   8,   8,   4,   0,  -4,  // rank 3
         -8,  -4,   0,   4,   4,   0,  -4,  -8,  // rank 2
        -12,  -8,  -4,   0,   0,  -4,  -8, -12,  // rank 1
    },
    { // rook
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
          4,   4,   8,   8,   8,   8,   8,   8,  // rank 7
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 4
         -4,   0,   0,   0,   0,   0,   0,  -4,  // rank 3
         -8,   0,   4,   4,   4,   4,   0,  -8,  // rank 2
        -12,   0,   4,   6,   6,   4,   0, -12,  // rank 1
    },
    { // bishop
        -12,  -4,  -4,   0,   0,  -4,  -4, -12,  // rank 8
         -4,   6,   4,   4,   4,   4,   6,  -4,  // rank 7
         -4,   4,   6,   4,   4,   6,   4,  -4,  // rank 6
         -4,   2,   4,   8,   8,   4,   2,  -4,  // rank 5
         -4,   0,   4,   8,   8,   4,   0,  -4,  // rank 4
         -4,   4,   4,   4,   4,   4,   4,  -4,  // rank 3
         -8,  12,   4,   4,   4,   4,  12,  -8,  // rank 2
        -12,  -8,  -4,   0,   0,  -4,  -8, -12,  // rank 1
    },
    { // knight
        -16,  -8,  -8,  -4,  -4,  -8,  -8, -16,  // rank 8
         -8,  -4,   0,   4,   4,   0,  -4,  -8,  // rank 7
         -4,   0,   8,  12,  12,   8,   0,  -4,  // rank 6
         -8,   4,  16,  20,  20,  16,   4,  -8,  // rank 5
         -4,   4,  16,  20,  20,  20,   4,   0,  // rank 4
         -8,   4,   8,  12,  12,   8,   4,  -8,  // rank 3
         -8,  -8,  -4,   0,   0,  -4,  -8,  -8,  // rank 2
        -16, -12,  -8,  -4,  -4,  -8, -12, -16,  // rank 1
    },
    { // pawn
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
         25,  20,  20,  20,  20,  20,  20,  25,  // rank 7
         20,  15,  15,  15,  15,  15,  15,  20,  // rank 6
         10,  10,  18,  20,  20,  10,   8,  10,  // rank 5
          3,   3,  12,  18,  18,   5,   0,   3,  // rank 4
          0,   0,   0,   5,   5,   0,   0,   0,  // rank 3
          3,   3,   0,  -3,  -3,   4,   3,   3,  // rank 2
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
    },
}};
// clang-format on
// clang-format off
inline constexpr Table READ_EG = {{
    { // king
        -40, -24, -16,  -8,  -8, -16, -24, -40,  // rank 8
        -24, -12,  -8,   0,   0,  -8, -12, -20,  // rank 7
        -16,  -6,  10,  28,  28,  10,  -6, -16,  // rank 6
         -8,   0,  24,  42,  42,  24,   0,  -8,  // rank 5
         -8,   0,  24,  40,  40,  24,   0,  -8,  // rank 4
        -16,  -8,   8,  24,  24,   8,  -8, -16,  // rank 3
        -24, -12,  -8,   0,   0,  -8, -12, -24,  // rank 2
        -40, -24, -16,  -8,  -8,  -8, -24, -40,  // rank 1
    },
    { // queen
        -20, -16,  -8,   0,   0,  -8, -16, -20,  // rank 8
        -16,  -8,   0,   8,   8,   0,  -8, -16,  // rank 7
         -8,   0,   8,  16,  16,   8,   0,  -4,  // rank 6
          0,   8,  16,  20,  20,  16,   8,   0,  // rank 5
          0,   8,  16,  20,  20,  16,   8,   0,  // rank 4
         -8,   0,   8,  16,  16,  16,   0,  -8,  // rank 3
        -16,  -8,   0,   8,   8,   0,  -8, -16,  // rank 2
        -20, -16,  -8,   0,   0,  -8, -16, -20,  // rank 1
    },
    { // rook
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 7
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 6
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 5
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 4
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 3
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 2
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
    },
    { // bishop
        -20, -16,  -8,   0,   0,  -8, -16, -20,  // rank 8
        -16,   4,   0,   8,   8,   0,   4, -16,  // rank 7
         -8,   0,  20,  16,  16,  20,   0,  -4,  // rank 6
          0,   8,  16,  20,  20,  16,   8,   0,  // rank 5
          0,   8,  16,  20,  20,  16,   8,   0,  // rank 4
         -8,   0,  20,  16,  16,  20,   0,  -8,  // rank 3
        -16,   4,   0,   8,   8,   0,   4, -16,  // rank 2
        -20, -16,  -8,   0,   0,  -8, -16, -20,  // rank 1
    },
    { // knight
        -24, -20, -16,  -8,  -8, -16, -20, -24,  // rank 8
        -20, -16,  -8,   0,   0,  -8, -16, -20,  // rank 7
        -16,  -8,   4,  16,  16,   4,  -8, -16,  // rank 6
         -8,   0,  16,  24,  24,  16,   0,  -8,  // rank 5
         -8,   0,  16,  24,  24,  16,   0,  -8,  // rank 4
        -16,  -8,   4,  16,  16,   4,  -8, -16,  // rank 3
        -20, -16,  -8,   0,   0,  -8, -16, -20,  // rank 2
        -24, -20, -16,  -8,  -8,  -8, -20, -24,  // rank 1
    },
    { // pawn
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
         75,  65,  60,  60,  60,  60,  65,  75,  // rank 7
         48,  42,  36,  36,  36,  36,  42,  48,  // rank 6
         40,  34,  28,  28,  28,  28,  34,  40,  // rank 5
         30,  26,  22,  22,  22,  22,  26,  30,  // rank 4
         28,  24,  20,  20,  20,  20,  24,  28,  // rank 3
         30,  26,  22,  22,  22,  22,  26,  30,  // rank 2
          0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
    },
}};
// clang-format on

constexpr Table flip(const Table& t) {
    Table out{};
    for (int p = 0; p < 6; ++p)
        for (int sq = 0; sq < 64; ++sq) out.v[p][sq] = t.v[p][sq ^ 56];
    return out;
}
inline constexpr Table WHITE_MG = flip(READ_MG);
inline constexpr Table WHITE_EG = flip(READ_EG);
}  // namespace piece_tables_detail

// Owner's point of view, [piece type][square], a1 = 0.
inline constexpr const PieceTable& WHITE_MG_PIECETABLE = piece_tables_detail::WHITE_MG.v;
inline constexpr const PieceTable& WHITE_EG_PIECETABLE = piece_tables_detail::WHITE_EG.v;
inline constexpr const PieceTable& BLACK_MG_PIECETABLE = piece_tables_detail::READ_MG.v;
inline constexpr const PieceTable& BLACK_EG_PIECETABLE = piece_tables_detail::READ_EG.v;

// [color]: each colour's own tables.
inline constexpr const PieceTable* MG_PIECETABLE[2] = {&WHITE_MG_PIECETABLE, &BLACK_MG_PIECETABLE};
inline constexpr const PieceTable* EG_PIECETABLE[2] = {&WHITE_EG_PIECETABLE, &BLACK_EG_PIECETABLE};

struct Side;
// Sum of table[p][s] over every piece of the side: a piece-square sum from scratch.
int eval_count_psqt(const Side* side, const PieceTable* table);
