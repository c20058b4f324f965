#include "board/derived.h"

#include "moves/attacks.h"

namespace {
// One colour's records (in the layout that derived.h describes and its
// accessors read), threat maps and attack map. occ is the occupancy its
// sliders see. Kept out of line: each colour's pass then holds only its own
// pieces in registers instead of spilling the other colour's around its loops.
template <color us>
[[gnu::noinline]] void compute_side(Side& s, bitboard occ) {
    const bitboard pawns = s.pieces[pawn];
    // Record 0: captures toward the a-file, record 1: toward the h-file.
    const bitboard toward_a = us == white ? (pawns & NOT_A) << 7 : (pawns & NOT_A) >> 9;
    const bitboard toward_h = us == white ? (pawns & NOT_H) << 9 : (pawns & NOT_H) >> 7;
    AttackRecord* rec = s.attack_records;
    *rec++ = {pawn, toward_a};
    *rec++ = {pawn, toward_h};
    bitboard work = toward_a | toward_h;
    s.threats[bishop] = work;
    s.threats[knight] = work;
    s.threats[pawn] = 0;
    for (bitboard b = s.pieces[bishop]; b;) {
        const bitboard a = bishop_attacks(bb_pop_lsb(b), occ);
        *rec++ = {bishop, a};
        work |= a;
    }
    for (bitboard b = s.pieces[knight]; b;) {
        const bitboard a = oracle_knight_attacks[bb_pop_lsb(b)];
        *rec++ = {knight, a};
        work |= a;
    }
    s.threats[rook] = work;
    for (bitboard b = s.pieces[rook]; b;) {
        const bitboard a = rook_attacks(bb_pop_lsb(b), occ);
        *rec++ = {rook, a};
        work |= a;
    }
    s.threats[queen] = work;
    for (bitboard b = s.pieces[queen]; b;) {
        const bitboard a = queen_attacks(bb_pop_lsb(b), occ);
        *rec++ = {queen, a};
        work |= a;
    }
    for (bitboard b = s.pieces[king]; b;) {
        const bitboard a = oracle_king_attacks[bb_pop_lsb(b)];
        *rec++ = {king, a};
        work |= a;
    }
    s.attacks = work;
    s.threats[king] = work;
    s.attack_record_count = static_cast<uint8_t>(rec - s.attack_records);
}
}  // namespace

void derived_knowledge_compute(Board* board) {
    Side& w = board->sides[white];
    Side& b = board->sides[black];
    w.occupied = w.pieces[0] | w.pieces[1] | w.pieces[2] | w.pieces[3] | w.pieces[4] | w.pieces[5];
    b.occupied = b.pieces[0] | b.pieces[1] | b.pieces[2] | b.pieces[3] | b.pieces[4] | b.pieces[5];
    const bitboard all = w.occupied | b.occupied;
    // Each colour's sliders see through the enemy king, so it cannot step
    // back along a checking line.
    compute_side<white>(w, all & ~b.pieces[king]);
    compute_side<black>(b, all & ~w.pieces[king]);
}
