#include "board/derived.h"

#include "moves/attacks.h"

namespace {
template <color us>
inline void compute_side(Board* board, bitboard all) {
    constexpr color them = color(1 - us);
    Side& s = board->sides[us];
    // Our sliders see through the enemy king, so it cannot step back along a
    // checking line.
    const bitboard occ = all & ~board->sides[them].pieces[king];
    const bitboard pawns = s.pieces[pawn];
    // Record 0: captures toward the a-file, record 1: toward the h-file.
    const bitboard toward_a = us == white ? (pawns & NOT_A) << 7 : (pawns & NOT_A) >> 9;
    const bitboard toward_h = us == white ? (pawns & NOT_H) << 9 : (pawns & NOT_H) >> 7;
    AttackRecord* rec = s.attack_records;
    rec[0] = {pawn, toward_a};
    rec[1] = {pawn, toward_h};
    int n = 2;
    bitboard work = toward_a | toward_h;
    s.threats[bishop] = work;
    s.threats[knight] = work;
    s.threats[pawn] = 0;
    for (bitboard b = s.pieces[bishop]; b;) {
        const bitboard a = bishop_attacks(bb_pop_lsb(b), occ);
        rec[n++] = {bishop, a};
        work |= a;
    }
    for (bitboard b = s.pieces[knight]; b;) {
        const bitboard a = oracle_knight_attacks[bb_pop_lsb(b)];
        rec[n++] = {knight, a};
        work |= a;
    }
    s.threats[rook] = work;
    for (bitboard b = s.pieces[rook]; b;) {
        const bitboard a = rook_attacks(bb_pop_lsb(b), occ);
        rec[n++] = {rook, a};
        work |= a;
    }
    s.threats[queen] = work;
    for (bitboard b = s.pieces[queen]; b;) {
        const bitboard a = queen_attacks(bb_pop_lsb(b), occ);
        rec[n++] = {queen, a};
        work |= a;
    }
    for (bitboard b = s.pieces[king]; b;) {
        const bitboard a = oracle_king_attacks[bb_pop_lsb(b)];
        rec[n++] = {king, a};
        work |= a;
    }
    s.attacks = work;
    s.threats[king] = work;
    s.attack_record_count = static_cast<uint8_t>(n);
}
}  // namespace

void derived_knowledge_compute(Board* board) {
    for (int c = white; c <= black; ++c) {
        const bitboard* p = board->sides[c].pieces;
        board->sides[c].occupied = p[0] | p[1] | p[2] | p[3] | p[4] | p[5];
    }
    const bitboard all = board->sides[white].occupied | board->sides[black].occupied;
    compute_side<white>(board, all);
    compute_side<black>(board, all);
}
