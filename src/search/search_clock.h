#pragma once
// The clock of the move being searched. The time manager sets it through the
// functions below; the search reads it between iterations and resets it when
// it ends. Times are wall-clock milliseconds in 32 bits (time_now_ms: they
// wrap; differences are taken modulo 2^32).
#include <atomic>
#include <cstdint>

namespace search_clock {
// Milliseconds allotted to the move; -1 when there is none.
extern std::atomic<int32_t> allotted_time;
// Wall-clock milliseconds at which the current budget began; -1 when idle.
extern std::atomic<int32_t> start;
// Zobrist key of the position searched under a stop timer; 0 when no such
// search runs (a ponder search runs with 0 until "ponderhit").
extern std::atomic<uint64_t> time_manage_state;
}  // namespace search_clock

// The move's budget in milliseconds; -1 for none.
void search_clock_set_allotted(int32_t ms);
// The time_now_ms() reading at which the budget began.
void search_clock_set_start(int32_t ms);
// The key of the position whose search now runs under a stop timer.
void search_clock_set_key(uint64_t key);
// Back to idle: no timed search, no budget, no start.
void search_clock_clear();
