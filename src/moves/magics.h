#pragma once
// Sliding attacks by lookup. For every square, the occupancy of the squares
// that can block a rook (or bishop) there is mapped to a slot of a start-up
// table that holds the attacks for that occupancy: by one multiplication
// with a constant and a shift, or, in builds with TALVIK_PEXT (x86-64 with a
// fast BMI2 unit), by gathering the occupied bits with PEXT. Both give the
// same attacks; only the slot order inside a square's block differs.
#include <bit>
#include <cstdint>

#include "board/types.h"

#if defined(TALVIK_PEXT)
#if !defined(__BMI2__)
#error "TALVIK_PEXT needs a compiler targeting BMI2 (-mbmi2)"
#endif
#include <immintrin.h>
#endif

struct SliderMagic {
    bitboard mask;    // squares whose occupancy matters: the rays without their edge square
    bitboard magic;   // multiplier sending every subset of mask to a slot with its attacks
    uint32_t offset;  // first slot of the square's block
    uint32_t shift;   // 64 minus the number of squares in mask
};

// Multipliers found offline by trying sparse random numbers until no two
// subsets with different attacks share a slot. [square], a1 first.
// clang-format off
inline constexpr bitboard ROOK_MAGIC_NUMBERS[64] = {
    0x02800050A1400080ull, 0x0040100040002000ull, 0x2080100080082000ull, 0x0480080004100080ull,
    0x0200201004020008ull, 0x4300180400030002ull, 0x04004210010800A4ull, 0x8200010820408204ull,
    0x0400800180724000ull, 0x0000C00050012004ull, 0x1000801000200085ull, 0x1010800800841000ull,
    0x0800808004000800ull, 0x0022808002000400ull, 0x0101000402000100ull, 0x010080038024C100ull,
    0x0640008000204080ull, 0x0850004020004001ull, 0x0120010020144103ull, 0x4001010020100009ull,
    0x0200828028000400ull, 0x6004008080020004ull, 0x0220440010080102ull, 0x0021020010940041ull,
    0x5080004040002004ull, 0x4410004A40002000ull, 0x0020008080100020ull, 0x83010209001003A0ull,
    0x8000080080040080ull, 0x8210020080800400ull, 0x8500022400104821ull, 0x1A42038200040C41ull,
    0x4200800041002100ull, 0x0020400101002090ull, 0x4201802001801001ull, 0x4000900082800800ull,
    0x0108800800800401ull, 0x4182000400800280ull, 0x000022083C004930ull, 0x24102284020012CBull,
    0x0020824000318000ull, 0x8800200350024000ull, 0x0002841201420020ull, 0x0002004008220010ull,
    0x8104008008008004ull, 0x0A06008004008100ull, 0x8291000200C10004ull, 0xF404009410420001ull,
    0x2010800B40012080ull, 0x10D0400100902100ull, 0x0000801000200080ull, 0x880100900008A300ull,
    0x0020800800040080ull, 0x0082040002008080ull, 0x0004100201480400ull, 0x040804030880C600ull,
    0x0001002040108001ull, 0x2000104081082202ull, 0xC004412001000A11ull, 0x8182201000050109ull,
    0x0002010408502082ull, 0x000200032C108802ull, 0x0400108108321004ull, 0x4805008040211402ull,};
// clang-format on
// clang-format off
inline constexpr bitboard BISHOP_MAGIC_NUMBERS[64] = {
    0x0040810404008821ull, 0x0120440410404408ull, 0x1010244890200106ull, 0x40040410802C800Cull,
    0x0204042042002000ull, 0x24C0822022182600ull, 0x0008410460208000ull, 0x0040914208144000ull,
    0x030104080284240Aull, 0x1400240108160080ull, 0x0040040C14064401ull, 0x00001404049A4922ull,
    0x800044042000000Aull, 0x0300130319402082ull, 0x0008089090082080ull, 0x4500023401041000ull,
    0x200900408218420Aull, 0x0450104404880040ull, 0x0010002D04098092ull, 0x0418402404000900ull,
    0x5011008820081052ull, 0x0000400808080408ull, 0x004081091090500Bull, 0x8000420101289020ull,
    0x8008880020821000ull, 0x0094108002021800ull, 0x0008221244080200ull, 0x9004010060200880ull,
    0x0001010000104000ull, 0x01010A0041044500ull, 0x0041010710480800ull, 0x1504008000208442ull,
    0x04C4206928041000ull, 0x0E220110002490A0ull, 0x0004124800100880ull, 0x0008820080280080ull,
    0x1010048200002200ull, 0x0029116900060100ull, 0x22101200600E050Cull, 0x0002004040230410ull,
    0x200104104204040Aull, 0x300100A210612000ull, 0x100100C430020A04ull, 0x0400012011008800ull,
    0x0000404109040200ull, 0x10E0820040404200ull, 0x0004442084000204ull, 0x0001040100440200ull,
    0x050880D010110200ull, 0x00020600C40C4200ull, 0x1030044200906120ull, 0x3000140020880010ull,
    0xA508405002021200ull, 0x2003064810010410ull, 0x0006905401040300ull, 0x01111002004040A4ull,
    0x1100240400841100ull, 0x8000048284501200ull, 0x0019000904110448ull, 0x100092D000840405ull,
    0x2100006020624400ull, 0x0891641002900100ull, 0x0804100248A10404ull, 0x8020018108048080ull,};
// clang-format on

// Slots of all squares' blocks together: the sum of 2^(squares in mask).
inline constexpr uint32_t ROOK_ATTACK_SLOTS = 102400;
inline constexpr uint32_t BISHOP_ATTACK_SLOTS = 5248;

namespace magics_detail {
// Rook steps north, east, south, west; bishop steps north-east, south-east,
// south-west, north-west: (file, rank).
inline constexpr int STEPS[2][4][2] = {
    {{0, 1}, {1, 0}, {0, -1}, {-1, 0}},
    {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}},
};

// The squares of the four rays of sq that have a further square behind them
// on the same ray; the edge square is attacked whatever stands on it.
constexpr bitboard relevant_mask(int sq, int kind) {
    bitboard mask = 0;
    for (const auto& step : STEPS[kind]) {
        int f = sq % 8 + step[0], r = sq / 8 + step[1];
        while (f + step[0] >= 0 && f + step[0] < 8 && r + step[1] >= 0 && r + step[1] < 8) {
            mask |= bitboard{1} << (f + 8 * r);
            f += step[0];
            r += step[1];
        }
    }
    return mask;
}

struct MagicSet {
    SliderMagic square[64];
    uint32_t slots;
};

constexpr MagicSet build(int kind, const bitboard (&numbers)[64]) {
    MagicSet set{};
    uint32_t offset = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const bitboard mask = relevant_mask(sq, kind);
        const int bits = std::popcount(mask);
        set.square[sq] = {mask, numbers[sq], offset, static_cast<uint32_t>(64 - bits)};
        offset += uint32_t{1} << bits;
    }
    set.slots = offset;
    return set;
}
}  // namespace magics_detail

inline constexpr magics_detail::MagicSet ROOK_MAGICS = magics_detail::build(0, ROOK_MAGIC_NUMBERS);
inline constexpr magics_detail::MagicSet BISHOP_MAGICS = magics_detail::build(1, BISHOP_MAGIC_NUMBERS);
static_assert(ROOK_MAGICS.slots == ROOK_ATTACK_SLOTS && BISHOP_MAGICS.slots == BISHOP_ATTACK_SLOTS);

// [slot]: the attacks of every square's block, filled by magics_init.
extern bitboard oracle_rook_attacks[ROOK_ATTACK_SLOTS];
extern bitboard oracle_bishop_attacks[BISHOP_ATTACK_SLOTS];

// The slot of an occupancy in the table of m's piece kind.
inline uint32_t magic_index(const SliderMagic& m, bitboard occ) {
#if defined(TALVIK_PEXT)
    return m.offset + static_cast<uint32_t>(_pext_u64(occ, m.mask));
#else
    return m.offset + static_cast<uint32_t>(((occ & m.mask) * m.magic) >> m.shift);
#endif
}

// Fills both tables from the rays; runs at start-up after the rays are built.
void magics_init();
