#pragma once
// Rules the root search, the node search and the quiescence search share.
#include <cstdint>

#include "board/board.h"

// The score of the side to move when it is checkmated, in the quiescence
// search and at the root. The node search subtracts its remaining depth, so a
// quicker mate is worth more to the winner; every mate score lies at or
// beyond this one, and the root window lies beyond them all.
inline constexpr int16_t MATED_SCORE = -10000;

// The empty score: a root result before its first iteration, and a table
// score that never ends a node.
inline constexpr int16_t SCORE_NONE = -32768;

// Ordering entries up to this (scores 0 to REDUCIBLE_SCORE_MAX, any move) may
// be reduced; negative scores read as unsigned lie above it and never are.
inline constexpr int16_t REDUCIBLE_SCORE_MAX = 299;
inline constexpr MoveListEntry REDUCIBLE_ENTRY_MAX = MoveListEntry{REDUCIBLE_SCORE_MAX} << 16 | 0xFFFF;  // 0x12BFFFF

// True when a later move is first searched one ply shallower: a low ordering
// value, depth 2 or more, no check before or after the move, and not a pawn
// push from beyond the mover's third rank (a candidate for a passer). c is the
// mover, piece and from its piece type and square.
template <color c>
inline bool search_reduces(MoveListEntry entry, int depth, bool in_check, bool gives_check, int piece, int from) {
    if (entry > REDUCIBLE_ENTRY_MAX || depth < 2 || in_check || gives_check) return false;
    if (piece != pawn) return true;
    return c == white ? square_rank(from) <= 2 : square_rank(from) >= 5;
}
