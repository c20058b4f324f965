#pragma once
#include <cstdint>

#include "board/board.h"

// Distance from the root beyond which the node search no longer extends and
// the quiescence search stops following checks (history ring safety).
inline constexpr int SEARCH_MAX_PLY = 200;

// History index of the root of the search running on this thread; the ply
// from the root is the ring distance from it.
extern constinit thread_local uint8_t search_root_history_index;

// Principal-variation alpha-beta node; side to move's point of view.
template <color c>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta, bool null_allowed);
// Score of passing the move, from the passing side's point of view.
template <color c>
int16_t null_search(Board* board, uint8_t depth, int16_t beta);
