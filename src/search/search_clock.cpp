/*
 * Keeps the search clock in three independent atomics with no lock, so a reader may see one
 * updated before another.
 */
#include "search/search_clock.h"

namespace search_clock {
std::atomic<int32_t> allotted_time{-1};
std::atomic<int32_t> start{-1};
std::atomic<uint64_t> time_manage_state{0};
}  // namespace search_clock

void search_clock_set_allotted(int32_t ms) { search_clock::allotted_time.exchange(ms); }

void search_clock_set_start(int32_t ms) { search_clock::start.exchange(ms); }

void search_clock_set_key(uint64_t key) { search_clock::time_manage_state.exchange(key); }

void search_clock_clear() {
    // Sequentially consistent exchanges: other threads see the key cleared before the budget and
    // start.
    search_clock::time_manage_state.exchange(0);
    search_clock::allotted_time.exchange(-1);
    search_clock::start.exchange(-1);
}
