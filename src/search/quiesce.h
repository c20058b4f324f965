#pragma once
#include <cstdint>

#include "board/board.h"

// Captures-and-promotions search; score from the side to move's point of view.
template <color c>
int16_t quiesce(Board* board, uint8_t depth, int16_t alpha, int16_t beta);
