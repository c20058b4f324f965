#pragma once
// Legal move generation in the engine's fixed order.
#include <cstdint>

#include "board/board.h"

// Writes the legal moves of colour c (the side to move) into list, with zero
// ordering scores, and returns their number. With all = false only tactical
// moves are written (captures, promotions) unless c is in check, in which
// case every evasion is. The list needs MOVE_LIST_CAPACITY entries.
template <color c, bool all>
uint8_t movegen_generate(const Board* board, MoveListEntry* list);

// Full generation for whichever side is to move.
uint8_t movegen_generate_legal(const Board* board, MoveListEntry* list);

// c's pieces pinned to c's king. Needs only the piece bitboards and occupancy.
bitboard movegen_get_pinned(const Board* board, color c);

// Appends, for each piece in increasing square order, its moves of piece type
// t (bishop: diagonals, rook: orthogonals) onto the targets.
template <piecetype t>
void movegen_add_attacks(MoveListEntry** cursor, bitboard pieces, bitboard occ, bitboard targets);
