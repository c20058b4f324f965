#pragma once
// The time budget of a clock-timed move and its stop timer. It sets the
// search's clock (search/search_clock.h) and starts the search.
#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/async.h"

// The Move Overhead option in milliseconds: its value at load and the limits
// that time_management_set_overhead accepts.
inline constexpr int32_t DEFAULT_OVERHEAD_MS = 0;
inline constexpr int32_t MIN_OVERHEAD_MS = 0;
inline constexpr int32_t MAX_OVERHEAD_MS = 50000;

namespace time_management {
// The Move Overhead option, milliseconds; set through
// time_management_set_overhead.
extern std::atomic<int32_t> configured_overhead;

// The Ponder option; set through time_management_set_ponder.
extern std::atomic<bool> is_ponder_enabled;
}  // namespace time_management

// Budget from the "go" arguments, then the search over the root moves that
// root allows (or an immediate answer).
MoveFuture time_management_parse_uci(const Board* board, char** arguments, int n,
                                     const RootMoves& root = ALL_ROOT_MOVES);
// The budget in milliseconds for the "go" arguments (-1: no usable clock),
// with the random jitter drawn from the given generator.
int32_t time_management_budget(const Board* board, char** arguments, int n, int (*jitter)());
// The budget left after "ponderhit", elapsed milliseconds into the ponder search.
int32_t time_management_ponderhit_budget(int32_t allotted, int32_t elapsed);
// Range-checked setter for Move Overhead (fatal outside MIN_OVERHEAD_MS ..
// MAX_OVERHEAD_MS).
void time_management_set_overhead(int64_t value);
// The Ponder option.
void time_management_set_ponder(bool on);
// Arms the stop timer for the search of the position with the given key.
void time_management_trigger_timer(int32_t time, uint64_t key);
// "ponderhit" for the running ponder search of board's position over the
// root moves that root allows: stops it at once when it has a single move
// or no budget is left; otherwise shortens the budget by the pondering
// already done and arms the stop timer, which turns the ponder search into
// a timed one.
void time_management_ponderhit(const Board* board, const RootMoves& root = ALL_ROOT_MOVES);
