#pragma once
// The time budget of a clock-timed move and its stop timer.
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

// The clock of the move being searched. Only the functions of this module
// write it; the search reads it between iterations, "ponderhit" through
// time_management_ponderhit. Times are wall-clock milliseconds in 32 bits
// (they wrap; differences are taken modulo 2^32).
//
// Milliseconds allotted to the move; -1 when there is none.
extern std::atomic<int32_t> allotted_time;
// Wall-clock milliseconds at which the current budget began; -1 when idle.
extern std::atomic<int32_t> start;
// Zobrist key of the position searched under a stop timer; 0 when no such
// search runs (a ponder search runs with 0 until "ponderhit").
extern std::atomic<uint64_t> time_manage_state;

// The Ponder option; set through time_management_set_ponder.
extern std::atomic<bool> is_ponder_enabled;
}  // namespace time_management

// Wall-clock milliseconds, truncated to 32 bits.
int32_t time_now_ms();
// Milliseconds from one time_now_ms() reading to a later one; the difference
// is taken in 32 unsigned bits, so it stays right across the clock's wrap.
inline int32_t time_elapsed_ms(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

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
// Back to idle: no timed search, no budget, no start.
void time_management_clear_clock();
// "ponderhit" for the running ponder search of board's position over the
// root moves that root allows: stops it at once when it has a single move
// or no budget is left; otherwise shortens the budget by the pondering
// already done and arms the stop timer, which turns the ponder search into
// a timed one.
void time_management_ponderhit(const Board* board, const RootMoves& root = ALL_ROOT_MOVES);
