#pragma once
// Piece values, game-phase weights and the piece-square tables shared by the
// FEN reader, make/take-back, the evaluation and move ordering.
#include <cstdint>

#include "board/types.h"

// [piece type], in piecetype order: king, queen, rook, bishop, knight, pawn.
inline constexpr int16_t EVAL_PIECE[6] = {2000, 950, 510, 320, 318, 90};
inline constexpr uint8_t EVAL_PHASE[6] = {0, 4, 2, 1, 1, 0};
// The phase of both full sets of pieces (24): the middle game's whole weight.
// Promotions can take the phase beyond it; nothing caps it.
inline constexpr int EVAL_PHASE_FULL = 2 * (EVAL_PHASE[queen] + 2 * EVAL_PHASE[rook] + 2 * EVAL_PHASE[bishop] +
                                            2 * EVAL_PHASE[knight]);

using PieceTable = int8_t[6][64];

namespace piece_tables_detail {
struct Table {
    int8_t v[6][64];
};
// Defined once, in piece_tables.cpp. They are indexed at run time, so they
// live in memory anyway; as inline variables every object taking their
// address carried its own COMDAT copy, which MinGW's linker warns about under
// link-time optimisation. READ_* are Black's tables, WHITE_* White's.
extern const Table READ_MG, READ_EG, WHITE_MG, WHITE_EG;
}  // namespace piece_tables_detail

// Owner's point of view, [piece type][square], a1 = 0.
inline constexpr const PieceTable& WHITE_MG_PIECETABLE = piece_tables_detail::WHITE_MG.v;
inline constexpr const PieceTable& WHITE_EG_PIECETABLE = piece_tables_detail::WHITE_EG.v;
inline constexpr const PieceTable& BLACK_MG_PIECETABLE = piece_tables_detail::READ_MG.v;
inline constexpr const PieceTable& BLACK_EG_PIECETABLE = piece_tables_detail::READ_EG.v;

// [color]: each colour's own tables.
inline constexpr const PieceTable* MG_PIECETABLE[2] = {&WHITE_MG_PIECETABLE, &BLACK_MG_PIECETABLE};
inline constexpr const PieceTable* EG_PIECETABLE[2] = {&WHITE_EG_PIECETABLE, &BLACK_EG_PIECETABLE};

// [castling side]: what the castling rook's move adds to its side's
// middle-game sum (f1 minus h1 and d1 minus a1, the same for Black's mirrored
// squares); its end-game sum does not change. Checked against the tables in
// piece_tables.cpp.
inline constexpr int CASTLING_ROOK_PSQT_GAIN[2] = {16, 18};

struct Side;
// Sum of table[p][s] over every piece of the side: a piece-square sum from scratch.
int eval_count_psqt(const Side* side, const PieceTable* table);
