#pragma once
// The time budget of a clock-timed move and its stop timer.
#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/async.h"

extern std::atomic<int32_t> configured_overhead;
extern std::atomic<int32_t> allotted_time;
extern std::atomic<int32_t> start;
extern std::atomic<uint64_t> time_manage_state;
extern std::atomic<bool> is_ponder_enabled;

// Wall-clock milliseconds, truncated to 32 bits.
int32_t time_now_ms();

// Budget from the "go" arguments, then the search (or an immediate answer).
MoveFuture time_management_parse_uci(const Board* board, char** arguments, int n);
// The budget in milliseconds for the "go" arguments (-1: no usable clock),
// with the random jitter drawn from the given generator.
int32_t time_management_budget(const Board* board, char** arguments, int n, int (*jitter)());
// The budget left after "ponderhit", elapsed milliseconds into the ponder search.
int32_t time_management_ponderhit_budget(int32_t allotted, int32_t elapsed);
// Range-checked setter for Move Overhead (fatal outside 0 .. 50000).
void time_management_set_overhead(int64_t value);
// Arms the stop timer for the search of the position with the given key.
void time_management_trigger_timer(int32_t time, uint64_t key);
