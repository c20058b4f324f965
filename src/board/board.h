#pragma once
// The position record. A Board is a fixed-size record without pointers and
// is copied whole; everything a search node needs lives inside it.
#include <cstdint>

#include "board/types.h"

struct AttackRecord {
    uint8_t type;      // piecetype of the attacking unit
    bitboard squares;  // squares the unit attacks
};

// Two pawn records and one per piece other than pawns; the FEN reader refuses
// more than 16 pieces per colour, so 2 + 16 always suffices.
inline constexpr int ATTACK_RECORD_CAPACITY = 18;

struct Side {
    bitboard pieces[6];  // [piecetype]
    // Derived knowledge, valid after derived_knowledge_compute.
    bitboard occupied;
    bitboard attacks;     // every square attacked; sliders see through the enemy king
    bitboard threats[6];  // [t]: squares where an enemy piece of type t is hit by a cheaper piece of ours
    AttackRecord attack_records[ATTACK_RECORD_CAPACITY];
    uint8_t attack_record_count;
    // Incremental scores kept by make and take-back.
    uint8_t phase;
    int16_t material;  // kings excluded
    int16_t psqt_mg;
    int16_t psqt_eg;
};

struct HistoryEntry {
    uint64_t hash;
    bitboard en_passant;  // empty, or the square a pawn of the side to move may capture on
    bitboard castling;    // rook home squares that may still castle: a1, h1, a8, h8
    uint8_t captured;     // piecetype captured by the move that led here, no_piece when none
    uint8_t halfmove_clock;
};

inline constexpr int HISTORY_SIZE = 256;

struct Board {
    uint8_t side_to_move;
    uint8_t root_side;  // draws are scored from this colour's view
    Side sides[2];
    HistoryEntry history[HISTORY_SIZE];  // ring indexed modulo 256
    uint8_t history_index;
    uint8_t mailbox[64];  // piecetype on each square, no_piece when empty
};

inline const HistoryEntry& board_current(const Board* b) { return b->history[b->history_index]; }
inline uint64_t board_hash(const Board* b) { return b->history[b->history_index].hash; }

// Both colours' phase weights, added as 8-bit values: EVAL_PHASE_FULL (24)
// with every piece on the board, more after promotions (not capped).
inline int board_phase(const Board* b) { return static_cast<uint8_t>(b->sides[white].phase + b->sides[black].phase); }

// True when colour c's king stands on a square the other colour attacks
// (derived knowledge must be current).
inline bool board_king_attacked(const Board* b, int c) {
    return (b->sides[c].pieces[king] & b->sides[1 - c].attacks) != 0;
}

// True when the side to move is in check.
inline bool board_in_check(const Board* b) { return board_king_attacked(b, b->side_to_move); }

// The same where the side to move c is known when compiling (the searches).
template <color c>
inline bool board_in_check(const Board* b) {
    return board_king_attacked(b, c);
}
