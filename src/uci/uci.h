#pragma once
// The command handler and the state the front end owns.
#include <vector>

#include "board/board.h"
#include "search/async.h"

extern Board* curr_board;
extern std::vector<char*> curr_tokens;
// The pending best move of the last search command; invalid when empty.
extern MoveFuture currmove;

// Handles one line of input in place; false after "quit".
bool uci_handlecommand(char* line);
