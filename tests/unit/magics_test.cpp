// Sliding attacks by lookup against the ray form, the reference they are
// meant to reproduce exactly.
#include <gtest/gtest.h>

#include <random>

#include "moves/attacks.h"

namespace {

class MagicsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attacks_init(); }
};

struct Kind {
    const char* name;
    const magics_detail::MagicSet& set;
    bitboard (*lookup)(int, bitboard);
    bitboard (*by_rays)(int, bitboard);
};
const Kind KINDS[] = {
    {"rook", ROOK_MAGICS, rook_attacks, rook_attacks_by_rays},
    {"bishop", BISHOP_MAGICS, bishop_attacks, bishop_attacks_by_rays},
};

// Every square with every subset of the squares that can block it: a wrong
// multiplier, mask or block offset makes two occupancies share a slot.
TEST_F(MagicsTest, EverySubsetOfTheBlockingSquares) {
    long checked = 0;
    int wrong = 0;
    for (const Kind& k : KINDS) {
        for (int sq = 0; sq < 64; ++sq) {
            const bitboard mask = k.set.square[sq].mask;
            bitboard occ = 0;
            do {
                const bitboard got = k.lookup(sq, occ), want = k.by_rays(sq, occ);
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << k.name << " on " << sq << " occupancy " << std::hex << occ << ": " << got
                                  << " want " << want;
                ++checked;
                occ = (occ - mask) & mask;
            } while (occ);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(checked, long{ROOK_ATTACK_SLOTS} + BISHOP_ATTACK_SLOTS);
}

// Whole boards, sparse to crowded, the slider's own square included or not:
// squares outside the mask must not change the answer, and the edge squares
// of a ray are attacked whatever stands on them.
TEST_F(MagicsTest, RandomFullBoards) {
    std::mt19937_64 rng(7);
    int wrong = 0;
    for (int i = 0; i < 4000; ++i) {
        const bitboard a = rng(), b = rng(), c = rng();
        const bitboard occupancies[] = {a & b & c, a & b, a, a | b, ~bitboard{0}};
        for (bitboard occ : occupancies)
            for (int sq = 0; sq < 64; ++sq) {
                for (const Kind& k : KINDS)
                    if (k.lookup(sq, occ) != k.by_rays(sq, occ) && ++wrong <= 5)
                        ADD_FAILURE() << k.name << " on " << sq << " occupancy " << std::hex << occ;
                const bitboard queen = rook_attacks_by_rays(sq, occ) | bishop_attacks_by_rays(sq, occ);
                if (queen_attacks(sq, occ) != queen && ++wrong <= 5)
                    ADD_FAILURE() << "queen on " << sq << " occupancy " << std::hex << occ;
            }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
