/*
 * Fills the square-indexed tables, where a square's bit number is file + 8 * rank. King and knight
 * sets come from shifting one bit, rays from walking to the edge, and the shield masks are built
 * at compile time and only copied here. slide() and magics_init read the rays, so attacks_init
 * must run before them.
 */
#include "moves/attacks.h"

bitboard oracle_king_attacks[64];
bitboard oracle_knight_attacks[64];
bitboard oracle_sliding_attacks[64][8];
bitboard oracle_king_pawn_shield[64];

namespace {
constexpr bitboard NOT_AB = 0xFCFCFCFCFCFCFCFCull;
constexpr bitboard NOT_GH = 0x3F3F3F3F3F3F3F3Full;

// The squares where a king's own pawns shelter it: beside it on its rank,
// the three squares one rank towards the centre of the board, and from the
// back ranks one more square straight ahead (rank 1 and ranks 6 to 8).
constexpr bitboard shield_mask(int sq) {
    const int f = sq & 7, r = sq >> 3;  // r = 0 .. 7 for ranks 1 .. 8
    bitboard m = 0;
    auto add = [&](int file, int rank) {
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8) m |= bitboard{1} << (file + 8 * rank);
    };
    // A king on g1 (f = 6, r = 0) gets f1, h1, f2, g2, h2 and g3; on an edge file, add drops the
    // squares off the board.
    add(f - 1, r);
    add(f + 1, r);
    if (r <= 3) {
        for (int df = -1; df <= 1; ++df) add(f + df, r + 1);
        if (r == 0) add(f, 2);
    } else {
        for (int df = -1; df <= 1; ++df) add(f + df, r - 1);
        if (r >= 5) add(f, r - 2);
    }
    return m;
}

struct ShieldTable {
    bitboard v[64];
};
constexpr ShieldTable build_shield() {
    ShieldTable t{};
    for (int sq = 0; sq < 64; ++sq) t.v[sq] = shield_mask(sq);
    return t;
}
constexpr ShieldTable KING_PAWN_SHIELD = build_shield();

// Entry d is one step in direction d of the enum, so both arrays must keep its order: entry 5,
// south_east, is (1, -1).
constexpr int STEP_FILE[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr int STEP_RANK[8] = {1, 0, -1, 0, 1, -1, -1, 1};
}  // namespace

void attacks_init() {
    for (int sq = 0; sq < 64; ++sq) {
        const bitboard b = square_bb(sq);
        // A shift that gains a file can wrap only onto the a-file, one that loses a file only onto
        // the h-file: from h1, b << 1 gives a2, which NOT_A removes.
        oracle_king_attacks[sq] = (b << 8) | (b >> 8) | (((b << 9) | (b >> 7) | (b << 1)) & NOT_A) |
                                  (((b >> 9) | (b << 7) | (b >> 1)) & NOT_H);
    }
    for (int sq = 0; sq < 64; ++sq) {
        const bitboard b = square_bb(sq);
        oracle_knight_attacks[sq] = (((b << 17) | (b >> 15)) & NOT_A) | (((b >> 17) | (b << 15)) & NOT_H) |
                                    (((b << 10) | (b >> 6)) & NOT_AB) | (((b >> 10) | (b << 6)) & NOT_GH);
    }
    for (int sq = 0; sq < 64; ++sq) oracle_king_pawn_shield[sq] = KING_PAWN_SHIELD.v[sq];
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d) {
            // Stays empty when the first step leaves the board; slide() relies on that for its
            // sentinel square.
            bitboard ray = 0;
            int f = (sq & 7) + STEP_FILE[d], r = (sq >> 3) + STEP_RANK[d];
            while (f >= 0 && f < 8 && r >= 0 && r < 8) {
                ray |= square_bb(f + 8 * r);
                f += STEP_FILE[d];
                r += STEP_RANK[d];
            }
            oracle_sliding_attacks[sq][d] = ray;
        }
}
