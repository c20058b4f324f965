#pragma once
// Iterative deepening at the root and its reports.
#include <cstdint>

#include "board/board.h"
#include "search/reporter.h"
#include "search/root_moves.h"
#include "search/search_state.h"

struct SearchResult {
    uint16_t best_move;
    uint16_t ponder_move;
    int16_t score;
    int32_t elapsed_ms;
};

// Searches a copy of board to max_depth (at most 128) and returns the best
// move; verbose chooses the printing reporter, else the quiet one.
uint16_t search_iterative(const Board* board, uint8_t max_depth, bool verbose);

// The same with the given reporter, waiting for the stop flag before
// answering when the iterations end by themselves and wait_for_stop is set
// ("go infinite", pondering), over the root moves that root allows. A
// restricted root stores no entry of its own in the table: its score and
// move hold only for the listed moves.
uint16_t search_iterative_run(const Board* board, uint8_t max_depth, const SearchReporter& reporter, bool wait_for_stop,
                              const RootMoves& root = ALL_ROOT_MOVES);

// Reports a completed iteration and fills result; c is the root side to move.
template <color c>
void search_set_results(const SearchReporter& reporter, SearchResult* result, Board* board, uint8_t depth,
                        int16_t score, uint16_t move, long start_ms);
