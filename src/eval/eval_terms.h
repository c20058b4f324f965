#pragma once
// The evaluation's terms, one colour at a time, as the static evaluation
// adds them up and as the evaluation report prints them.
#include <cstdint>

#include "board/board.h"
#include "eval/piece_tables.h"

// One colour's terms, each seen from that colour's own side (centipawns or counts).
struct EvalSideTerms {
    int16_t material;
    int16_t psqt_mg;
    int16_t psqt_eg;
    int16_t activity;     // sum of safe attacked squares times the activity weight
    int16_t king_shield;  // by shelter count: -60, -30, 0, 10, 15
    int16_t king_threat;  // value of the threat against this colour's king
    int16_t king_open;    // pawns ahead of the king on its file: -30, -15, 0
    int16_t passers_mg;
    int16_t passers_eg;
    int16_t protected_pawns;
    int16_t doubled_pawns;
    int16_t isolated_pawns;
    bool bishop_pair;
    bool rook_pair;
};

// Centipawns per unit of a counted term, middle game and end game, from the
// colour's own side; the evaluation and its report both weigh with these.
struct TermWeight {
    int16_t mg;
    int16_t eg;
};
inline constexpr TermWeight PROTECTED_PAWN_WEIGHT = {4, 6};     // per pawn that a pawn of its colour defends
inline constexpr TermWeight DOUBLED_PAWN_WEIGHT = {-8, -12};    // per pawn with another of its colour on its file
inline constexpr TermWeight ISOLATED_PAWN_WEIGHT = {-10, -20};  // per pawn with none of its colour beside
inline constexpr TermWeight BISHOP_PAIR_WEIGHT = {20, 40};      // for two bishops or more
inline constexpr TermWeight ROOK_PAIR_WEIGHT = {0, -20};        // for two rooks or more

struct EvalTerms {
    EvalSideTerms side[2];  // [color]
    bool king_safety;       // both phases at least 4: the king terms were computed
    uint8_t phase;          // White's phase + Black's phase, as an 8-bit sum
    int16_t mg;             // untapered totals from White's point of view,
    int16_t eg;             // drawish-endgame correction included
};

// The activity difference that the totals add, White's less Black's, halved
// after narrowing to 16 bits.
inline int16_t eval_activity_difference(const EvalSideTerms& w, const EvalSideTerms& b) {
    return static_cast<int16_t>(static_cast<int16_t>(w.activity - b.activity) / 2);
}

// Fills every term of the position and the two totals. Derived knowledge must be current.
void eval_compute_terms(const Board* board, EvalTerms* terms);

// (mg * phase + eg * (full - phase)) / full in 32 bits, truncated toward zero,
// with full the phase of every piece on the board (24).
inline int16_t eval_blend(int16_t mg, int16_t eg, uint8_t phase) {
    const int32_t p = phase;
    return static_cast<int16_t>((int32_t{mg} * p + int32_t{eg} * (EVAL_PHASE_FULL - p)) / EVAL_PHASE_FULL);
}
