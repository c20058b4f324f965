#pragma once
// The move list of "go ... searchmoves <move> ...".
#include "board/board.h"
#include "search/root_moves.h"

// The words of a "go" line that belong to its search decision: those before
// the first "searchmoves" (all of them when there is none).
int uci_go_words_before_searchmoves(int argc, char** argv);
// The legal moves of board among the n move texts, each once, in the order
// first listed. A text that is no legal move is skipped; a list without a
// legal move allows every move.
RootMoves uci_read_searchmoves(const Board* board, char** texts, int n);
