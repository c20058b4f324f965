#pragma once
// Searches on their own thread, the stop flag, fixed-time searches.
#include <cstdint>
#include <future>

#include "board/board.h"
#include "search/root_moves.h"
#include "search/search_state.h"

using MoveFuture = std::shared_future<uint16_t>;

// An already complete result holding move (0 for none): an answer given
// without a search, filled in as a search's would be.
MoveFuture move_now(uint16_t move);

// What a search does once its iterations end by themselves.
enum class SearchHold : uint8_t {
    none,        // answers at once
    until_stop,  // waits for the stop flag before it answers ("go infinite")
    ponder,      // the same, for the ponder search that "ponderhit" may turn into a timed one
};

// Starts a search of a copy of board, over the root moves that root allows,
// on a thread of its own. When a search is already running it starts
// nothing and returns a ready future holding 0.
// With age_table the search thread first runs one ageing pass over the
// transposition table (a walk over all of it, which the command thread does
// not wait for); a stop request meanwhile takes effect once the pass is done.
MoveFuture search_async_depth(const Board* board, uint8_t depth, bool verbose, SearchHold hold = SearchHold::none,
                              bool age_table = false, const RootMoves& root = ALL_ROOT_MOVES);
// As search_async_depth(board, 128, verbose) plus a timer that stops this
// search (and no other) after ms milliseconds.
MoveFuture search_async_time(const Board* board, int64_t ms, bool verbose, const RootMoves& root = ALL_ROOT_MOVES);
// Sets the stop flag.
void search_async_stop();
// Drops a stop request that no search took; only while no search runs (the
// search suite, which calls the root search directly).
void search_clear_stop();
// Sets the stop flag only when a search runs, then waits until it has ended.
void search_stop_and_wait();
// Waits until the running search, if any, has ended.
void search_wait();
// True while a search runs that only "stop" (or "ponderhit") can end.
bool search_waits_for_stop();
// True while the search started as a ponder search runs or holds its answer.
bool search_is_pondering();
// Releases a search that has finished its iterations and waits for the stop flag.
bool search_release_if_finished();

// Blocks the search thread until the stop flag is set (or a clock is armed).
void search_hold_until_stopped();
