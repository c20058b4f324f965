#pragma once
#include "board/board.h"

// Reads a SAN move (a whole EPD token) for the side to move; errors are fatal.
Move parsing_move_from_san(const Board* board, const char* text);
