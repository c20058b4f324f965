#pragma once
// The running sums a Side keeps for the evaluation (phase, material, the two
// piece-square sums), edited one square at a time by make and take-back, so
// that the sums always equal the FEN reader's count from scratch.
#include "board/board.h"
#include "eval/piece_tables.h"

// What a piece adds to its side's material: the king's value stays out.
inline constexpr int16_t MATERIAL_VALUE[6] = {
    0, EVAL_PIECE[queen], EVAL_PIECE[rook], EVAL_PIECE[bishop], EVAL_PIECE[knight], EVAL_PIECE[pawn]};

// A piece of colour c and type t appears on sq.
inline void eval_scores_put(Board* b, int c, int t, int sq) {
    Side& s = b->sides[c];
    s.phase = static_cast<uint8_t>(s.phase + EVAL_PHASE[t]);
    s.material = static_cast<int16_t>(s.material + MATERIAL_VALUE[t]);
    s.psqt_mg = static_cast<int16_t>(s.psqt_mg + (*MG_PIECETABLE[c])[t][sq]);
    s.psqt_eg = static_cast<int16_t>(s.psqt_eg + (*EG_PIECETABLE[c])[t][sq]);
}

// A piece of colour c and type t leaves sq.
inline void eval_scores_remove(Board* b, int c, int t, int sq) {
    Side& s = b->sides[c];
    s.phase = static_cast<uint8_t>(s.phase - EVAL_PHASE[t]);
    s.material = static_cast<int16_t>(s.material - MATERIAL_VALUE[t]);
    s.psqt_mg = static_cast<int16_t>(s.psqt_mg - (*MG_PIECETABLE[c])[t][sq]);
    s.psqt_eg = static_cast<int16_t>(s.psqt_eg - (*EG_PIECETABLE[c])[t][sq]);
}

// A piece of colour c and type t goes from one square to another: the same
// as removing it and putting it back, where phase and material cancel.
inline void eval_scores_move(Board* b, int c, int t, int from, int to) {
    Side& s = b->sides[c];
    s.psqt_mg = static_cast<int16_t>(s.psqt_mg - (*MG_PIECETABLE[c])[t][from] + (*MG_PIECETABLE[c])[t][to]);
    s.psqt_eg = static_cast<int16_t>(s.psqt_eg - (*EG_PIECETABLE[c])[t][from] + (*EG_PIECETABLE[c])[t][to]);
}
