#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/search_state.h"

// Principal-variation alpha-beta node; side to move's point of view.
template <color c>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta, bool null_allowed);
// Score of passing the move, from the passing side's point of view.
template <color c>
int16_t null_search(Board* board, uint8_t depth, int16_t beta);
