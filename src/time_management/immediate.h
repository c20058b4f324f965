#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/root_moves.h"

// The one legal move of the side to move, or 0 when there are none or several.
uint16_t get_only_legal_move(const Board* board);
// The one move a search of board over the root moves that root allows can
// play, or 0 when it has none or several.
uint16_t get_only_root_move(const Board* board, const RootMoves& root);
