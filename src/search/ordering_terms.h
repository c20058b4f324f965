#pragma once
// The static ordering guess of a move, term by term: what move ordering adds
// up before its table-move and killer bonuses, and what the developer
// commands "eval <move>" and "moves" print. Centipawns, from the mover's
// point of view.
#include <cstdint>

#include "board/board.h"
#include "eval/eval_terms.h"
#include "eval/piece_tables.h"

// A capture is worth its victim, less an eighth of the capturer, plus this:
// even the worst capture sorts above the quiet moves.
inline constexpr int CAPTURE_BASE = 500;
// En passant lands on an empty square, so it gets a fixed capture bonus.
inline constexpr int EN_PASSANT_BONUS = 600;

// Absent terms are 0; the flags say which of the optional terms apply.
struct OrderingTerms {
    int16_t psqt;             // piece-square gain, middle and end game blended by the phase
    int16_t destination_bad;  // minus half the mover when a cheaper enemy piece attacks the target
    int16_t promotion;        // the value of the piece promoted to
    int16_t en_passant;       // a pawn changing file onto an empty square
    int16_t capture;          // the piece on the target square
    bool promotes, captures_en_passant, captures;
};

// What the terms read from the position, gathered once per move list.
struct OrderingPosition {
    const uint8_t* mailbox;
    const PieceTable* mg;  // the mover's own tables
    const PieceTable* eg;
    const bitboard* threats;  // the opponent's threats, [mover's piece type]
    int phase;                // board_phase: not capped at EVAL_PHASE_FULL
};

// us is the side to move; the derived knowledge must be current.
inline OrderingPosition movepick_ordering_position(const Board* board, color us) {
    return {board->mailbox, MG_PIECETABLE[us], EG_PIECETABLE[us], board->sides[1 - us].threats, board_phase(board)};
}

inline OrderingTerms movepick_ordering_terms(const OrderingPosition& pos, Move move) {
    const int from = move_from(move), to = move_to(move), promotion = move_promotion(move);
    const int mover = pos.mailbox[from];
    const int victim = pos.mailbox[to];
    const PieceTable& mg = *pos.mg;
    const PieceTable& eg = *pos.eg;

    OrderingTerms t{};
    // After promotions the phase exceeds EVAL_PHASE_FULL and the end-game weight turns negative.
    t.psqt = eval_blend(static_cast<int16_t>(mg[mover][to] - mg[mover][from]),
                        static_cast<int16_t>(eg[mover][to] - eg[mover][from]), static_cast<uint8_t>(pos.phase));
    // A square hit by a cheaper enemy piece probably loses half the mover.
    if (pos.threats[mover] & square_bb(to)) t.destination_bad = static_cast<int16_t>(-(EVAL_PIECE[mover] / 2));
    t.promotes = promotion != 0;
    if (t.promotes) t.promotion = EVAL_PIECE[promotion];
    if (victim != no_piece) {
        t.captures = true;
        t.capture = static_cast<int16_t>(EVAL_PIECE[victim] - EVAL_PIECE[mover] / 8 + CAPTURE_BASE);
    } else if (mover == pawn && square_file(from) != square_file(to)) {
        t.captures_en_passant = true;
        t.en_passant = EN_PASSANT_BONUS;
    }
    return t;
}

// The sum of the terms, in 32 bits.
inline int movepick_static_score(const OrderingTerms& t) {
    return t.psqt + t.destination_bad + t.promotion + t.en_passant + t.capture;
}
