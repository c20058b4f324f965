#pragma once
// The derived knowledge of a position: occupancy, attack maps, threat maps and
// each colour's attack records, and the accessors that read the records' layout.
#include "board/board.h"

// Recomputes occupancy, attack maps, threat maps and attack records of both
// colours from the piece placement alone.
void derived_knowledge_compute(Board* board);

// A colour's attack records, in the order derived_knowledge_compute writes
// them: the two pawn records (every capture toward the a-file, then toward the
// h-file, present even without pawns), one record per piece for the bishops,
// knights, rooks and queens, each kind in increasing square order, and the
// king's record last. Read the layout only through the accessors below.
inline constexpr int DERIVED_PAWN_RECORDS = 2;

// The two pawn records: [0] toward the a-file, [1] toward the h-file.
inline const AttackRecord* derived_pawn_records(const Side& s) { return s.attack_records; }
// Every square the colour's pawns attack.
inline bitboard derived_pawn_attacks(const Side& s) {
    return s.attack_records[0].squares | s.attack_records[1].squares;
}
// The first piece record; the piece records run up to the king's.
inline const AttackRecord* derived_piece_records(const Side& s) { return s.attack_records + DERIVED_PAWN_RECORDS; }
// The king's record, always the last one.
inline const AttackRecord* derived_king_record(const Side& s) { return &s.attack_records[s.attack_record_count - 1]; }
// The index of the first record of a piece kind (bishop, knight, rook or
// queen): the records of the kinds before it come first, one per piece.
template <piecetype kind>
inline int derived_first_record(const Side& s) {
    static_assert(kind == bishop || kind == knight || kind == rook || kind == queen);
    int index = DERIVED_PAWN_RECORDS;
    if constexpr (kind != bishop) index += bb_popcount(s.pieces[bishop]);
    if constexpr (kind == rook || kind == queen) index += bb_popcount(s.pieces[knight]);
    if constexpr (kind == queen) index += bb_popcount(s.pieces[rook]);
    return index;
}
