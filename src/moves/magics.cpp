#include "moves/magics.h"

#include "moves/attacks.h"

bitboard oracle_rook_attacks[ROOK_ATTACK_SLOTS];
bitboard oracle_bishop_attacks[BISHOP_ATTACK_SLOTS];

namespace {
// One ray's blocking squares: every subset of them with the attacks along
// the ray that it leaves (up to and including the first blocker).
struct RaySubsets {
    bitboard occ[64];
    bitboard attacks[64];
    int count;
};

void ray_subsets(int sq, int d, bitboard mask, RaySubsets* out) {
    const bitboard ray = oracle_sliding_attacks[sq][d];
    const bitboard blocking = ray & mask;
    out->count = 0;
    bitboard occ = 0;
    do {
        const int first = direction_is_positive(d) ? bb_lsb(occ | (bitboard{1} << 63)) : bb_msb(occ | 1);
        out->occ[out->count] = occ;
        out->attacks[out->count] = ray ^ oracle_sliding_attacks[first][d];
        ++out->count;
        occ = (occ - blocking) & blocking;
    } while (occ);
}

// A slider's attacks are the union of its four rays' attacks, each decided
// by the blockers on that ray alone: every combination of the four rays'
// subsets is one subset of the mask.
void fill(const magics_detail::MagicSet& set, int first_direction, bitboard* table) {
    RaySubsets r[4];
    for (int sq = 0; sq < 64; ++sq) {
        const SliderMagic& m = set.square[sq];
        for (int i = 0; i < 4; ++i) ray_subsets(sq, first_direction + i, m.mask, &r[i]);
        for (int a = 0; a < r[0].count; ++a)
            for (int b = 0; b < r[1].count; ++b) {
                const bitboard occ_ab = r[0].occ[a] | r[1].occ[b];
                const bitboard att_ab = r[0].attacks[a] | r[1].attacks[b];
                for (int c = 0; c < r[2].count; ++c)
                    for (int d = 0; d < r[3].count; ++d)
                        table[magic_index(m, occ_ab | r[2].occ[c] | r[3].occ[d])] =
                            att_ab | r[2].attacks[c] | r[3].attacks[d];
            }
    }
}
}  // namespace

void magics_init() {
    fill(ROOK_MAGICS, north, oracle_rook_attacks);
    fill(BISHOP_MAGICS, north_east, oracle_bishop_attacks);
}
