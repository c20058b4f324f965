#pragma once
// The search's output lines: bestmove, currmove and the principal variation.
#include <cstdint>

#include "board/board.h"
#include "search/reporter.h"

// "bestmove <best>[ ponder <ponder>]\n", or "bestmove (none)\n" when best is 0, flushed.
void parsing_printbestmove(uint16_t best, uint16_t ponder);
// "info depth %u currmove <move> currmovenumber %d\n", flushed.
void parsing_printcurrmove(uint16_t move, uint8_t depth, uint8_t number);
// Prints move and the table's best moves after it, at most depth moves; the
// board is changed during the walk and restored.
void parsing_printpv_inner(Board* board, uint16_t move, uint8_t depth);

// A search's reports as UCI lines: the iteration's "info depth ... pv ..."
// line (without "pv" when the root has no move), "info depth ... currmove
// ..." and "bestmove"; each line is written whole.
extern const SearchReporter uci_printing_reporter;
