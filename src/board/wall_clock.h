#pragma once
// The wall clock in milliseconds, as the search reports, the time manager and
// the timings of perft and the suites read it.
#include <chrono>
#include <cstdint>

// Milliseconds since the epoch: the system clock read in microseconds, truncated.
inline int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

// Wall-clock milliseconds, truncated to 32 bits.
inline int32_t time_now_ms() { return static_cast<int32_t>(static_cast<uint32_t>(wall_clock_ms())); }
// Milliseconds from one time_now_ms() reading to a later one; the difference
// is taken in 32 unsigned bits, so it stays right across the clock's wrap.
inline int32_t time_elapsed_ms(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}
