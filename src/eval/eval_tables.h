#pragma once
// Constant tables of the static evaluation: activity weights, passed-pawn
// bonuses and the pawn-structure masks derived from the board geometry.
#include <cstdint>

#include "board/types.h"
#include "moves/attacks.h"

// Weight of one safe attacked square, [piece type]: king, queen, rook, bishop, knight, pawn.
inline constexpr int16_t ACTIVITYVALUE[6] = {0, 2, 5, 7, 7, 0};

// The sixteen squares c3 to f6; a safe square in here counts twice for activity.
inline constexpr bitboard CENTRE_BLOCK = 0x00003C3C3C3C0000ull;

namespace eval_tables_detail {
struct SquareTable {
    int8_t v[64];
};
// Passed-pawn bonus as a person reads the board, rank 8 first. Indexed by
// square (a1 = 0) this layout is White's table mirrored top to bottom, which
// is exactly Black's table.
// clang-format off
inline constexpr SquareTable PASSED_READ = {{
      0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
    100,  80,  65,  60,  60,  65,  80, 100,  // rank 7
     75,  55,  45,  40,  40,  45,  55,  75,  // rank 6
     50,  35,  35,  35,  35,  35,  35,  50,  // rank 5
     35,  30,  25,  25,  25,  25,  30,  35,  // rank 4
     24,  19,  14,  14,  14,  14,  19,  24,  // rank 3
     25,  20,  15,  15,  15,  15,  20,  25,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
}};
// clang-format on

constexpr SquareTable flip(const SquareTable& t) {
    SquareTable out{};
    for (int sq = 0; sq < 64; ++sq) out.v[sq] = t.v[sq ^ 56];
    return out;
}
inline constexpr SquareTable PASSED_WHITE = flip(PASSED_READ);

struct MaskTable {
    bitboard v[2][64];
};
constexpr bitboard adjacent_files(int f) { return (f > 0 ? BB_FILES[f - 1] : 0) | (f < 7 ? BB_FILES[f + 1] : 0); }
// Squares on the ranks strictly ahead of sq, seen from colour c.
constexpr bitboard ranks_ahead(int c, int sq) {
    const int r = square_rank(sq);
    if (c == white) return r == 7 ? 0 : ~0ull << (8 * (r + 1));
    return r == 0 ? 0 : ~0ull >> (8 * (8 - r));
}
constexpr MaskTable build_passed_spans() {
    MaskTable t{};
    for (int c = 0; c < 2; ++c)
        for (int sq = 0; sq < 64; ++sq) {
            const int f = square_file(sq);
            t.v[c][sq] = ranks_ahead(c, sq) & (BB_FILES[f] | adjacent_files(f));
        }
    return t;
}
struct FileTable {
    bitboard v[8];
};
constexpr FileTable build_adjacent_files() {
    FileTable t{};
    for (int f = 0; f < 8; ++f) t.v[f] = adjacent_files(f);
    return t;
}
inline constexpr MaskTable PASSED_SPANS = build_passed_spans();
inline constexpr FileTable ADJACENT = build_adjacent_files();
}  // namespace eval_tables_detail

// Owner's point of view, [square], a1 = 0.
inline constexpr const int8_t (&WHITE_PASSEDPAWN_PIECETABLE)[64] = eval_tables_detail::PASSED_WHITE.v;
inline constexpr const int8_t (&BLACK_PASSEDPAWN_PIECETABLE)[64] = eval_tables_detail::PASSED_READ.v;

// [color][square]: the squares ahead of a pawn on its own and both adjacent
// files; a pawn is passed when no enemy pawn stands there.
inline constexpr const bitboard (&PASSED_PAWN_SPAN)[2][64] = eval_tables_detail::PASSED_SPANS.v;
// [file]: the files on either side of it.
inline constexpr const bitboard (&ADJACENT_FILES)[8] = eval_tables_detail::ADJACENT.v;
