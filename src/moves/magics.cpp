#include "moves/magics.h"

#include "moves/attacks.h"

bitboard oracle_rook_attacks[ROOK_ATTACK_SLOTS];
bitboard oracle_bishop_attacks[BISHOP_ATTACK_SLOTS];

namespace {
template <bitboard (*by_rays)(int, bitboard)>
void fill(const magics_detail::MagicSet& set, bitboard* table) {
    for (int sq = 0; sq < 64; ++sq) {
        const SliderMagic& m = set.square[sq];
        // Every subset of the mask, from the empty one on.
        bitboard occ = 0;
        do {
            table[magic_index(m, occ)] = by_rays(sq, occ);
            occ = (occ - m.mask) & m.mask;
        } while (occ);
    }
}
}  // namespace

void magics_init() {
    fill<rook_attacks_by_rays>(ROOK_MAGICS, oracle_rook_attacks);
    fill<bishop_attacks_by_rays>(BISHOP_MAGICS, oracle_bishop_attacks);
}
