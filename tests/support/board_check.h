#pragma once
// Consistency of a Board, for the make/take-back tests and the fuzz targets.
// Each check returns "" when the board is sound, otherwise what is wrong.
#include <string>

#include "board/board.h"

// The board's own fields: one piece at most on each square, the mailbox
// naming the piece of the bitboards, the stored hash equal to the one
// computed from scratch, the incremental scores (phase, material, both
// piece-square sums) equal to a fresh count, castling rights and the
// en-passant square of the allowed shapes. The derived knowledge is not
// looked at: take-back leaves it stale by design.
std::string board_check_fault(const Board& board);

// The derived knowledge (occupancy, attacks, threats, attack records) differs
// from a fresh computation for the placement.
std::string board_check_stale_knowledge(const Board& board);

// The first difference between the derived knowledge of a and b (records up
// to the count), or "".
std::string board_check_knowledge_difference(const Board& a, const Board& b);

// The first difference between a and b outside the derived knowledge and
// the `written` ring entries above a's index (which moves played and taken
// back in between may have filled), or "". After a take-back, a is the board
// before the move.
std::string board_check_difference(const Board& a, const Board& b, int written = 1);
