#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/async.h"

// The one legal move of the side to move, or 0 when there are none or several.
uint16_t get_only_legal_move(const Board* board);
// An already complete result holding move.
MoveFuture move_now(uint16_t move);
