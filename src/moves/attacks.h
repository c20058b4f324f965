#pragma once
// Start-up attack tables: king and knight move sets, the eight rays of every
// square, and the king-shield masks of the evaluation.
#include <cstdint>

#include "board/types.h"

// Ray directions, in table order.
enum direction : int {
    north = 0,
    east = 1,
    south = 2,
    west = 3,
    north_east = 4,
    south_east = 5,
    south_west = 6,
    north_west = 7
};

extern bitboard oracle_king_attacks[64];
extern bitboard oracle_knight_attacks[64];
extern bitboard oracle_sliding_attacks[64][8];  // [square][direction], own square excluded
extern bitboard oracle_king_pawn_shield[64];

// clang-format off
inline constexpr bitboard BB_RANKS[8] = {
    0xFFull << 0, 0xFFull << 8, 0xFFull << 16, 0xFFull << 24,
    0xFFull << 32, 0xFFull << 40, 0xFFull << 48, 0xFFull << 56,
};
// clang-format on
// clang-format off
inline constexpr bitboard BB_FILES[8] = {
    0x0101010101010101ull << 0, 0x0101010101010101ull << 1, 0x0101010101010101ull << 2,
    0x0101010101010101ull << 3, 0x0101010101010101ull << 4, 0x0101010101010101ull << 5,
    0x0101010101010101ull << 6, 0x0101010101010101ull << 7,
};
// clang-format on

// Every square off the a-file, and off the h-file: masks for one-file shifts,
// which must not wrap around the edge of the board.
inline constexpr bitboard NOT_A = ~BB_FILES[0];
inline constexpr bitboard NOT_H = ~BB_FILES[7];

// Builds all tables; runs once at start-up before the Zobrist keys are drawn.
void attacks_init();

constexpr bool direction_is_positive(int d) { return d == north || d == east || d == north_east || d == north_west; }

// Squares attacked along one ray up to and including the first blocker.
template <int d>
inline bitboard slide(int sq, bitboard occ) {
    const bitboard ray = oracle_sliding_attacks[sq][d];
    const bitboard blockers = ray & occ;
    // The sentinel bit keeps the scan defined on an empty ray: the far
    // square's own ray in that direction is empty. The scan's result is an
    // index from 0 to 63, taken unsigned so that it needs no sign extension.
    const unsigned first = static_cast<unsigned>(direction_is_positive(d) ? bb_lsb(blockers | (bitboard{1} << 63))
                                                                          : bb_msb(blockers | 1));
    return ray ^ oracle_sliding_attacks[first][d];
}

// Sliding attacks: one bit scan per direction.
inline bitboard rook_attacks(int sq, bitboard occ) {
    return slide<north>(sq, occ) | slide<east>(sq, occ) | slide<south>(sq, occ) | slide<west>(sq, occ);
}
inline bitboard bishop_attacks(int sq, bitboard occ) {
    return slide<north_east>(sq, occ) | slide<south_east>(sq, occ) | slide<south_west>(sq, occ) |
           slide<north_west>(sq, occ);
}
// The lines through sq on an empty board: the four rays of each kind.
inline bitboard rook_lines(int sq) {
    const bitboard* r = oracle_sliding_attacks[sq];
    return r[north] | r[east] | r[south] | r[west];
}
inline bitboard bishop_lines(int sq) {
    const bitboard* r = oracle_sliding_attacks[sq];
    return r[north_east] | r[south_east] | r[south_west] | r[north_west];
}
inline bitboard queen_attacks(int sq, bitboard occ) { return rook_attacks(sq, occ) | bishop_attacks(sq, occ); }
