#include "eval/piece_tables.h"

#include "board/board.h"
#include "board/castling.h"

namespace piece_tables_detail {
// The tables below are written as a person reads a board, rank 8 first.
// Indexed by square (a1 = 0) that layout is exactly White's table mirrored
// top to bottom, which is Black's table; White's is the flip of it.
// clang-format off
constexpr Table READ_MG = {{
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
constexpr Table READ_EG = {{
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
constexpr Table WHITE_MG = flip(READ_MG);
constexpr Table WHITE_EG = flip(READ_EG);
}  // namespace piece_tables_detail

namespace {
constexpr bool rook_gain_matches(int c, int side) {
    const PieceTable& mg = *MG_PIECETABLE[c];
    const PieceTable& eg = *EG_PIECETABLE[c];
    const int from = CASTLING_ROOK_FROM[c][side], to = CASTLING_ROOK_TO[c][side];
    return mg[rook][to] - mg[rook][from] == CASTLING_ROOK_PSQT_GAIN[side] && eg[rook][to] == eg[rook][from];
}
static_assert(rook_gain_matches(white, king_side) && rook_gain_matches(white, queen_side) &&
              rook_gain_matches(black, king_side) && rook_gain_matches(black, queen_side));
}  // namespace

int eval_count_psqt(const Side* side, const PieceTable* table) {
    int sum = 0;
    for (int p = king; p <= pawn; ++p)
        for (bitboard b = side->pieces[p]; b;) sum += (*table)[p][bb_pop_lsb(b)];
    return sum;
}
