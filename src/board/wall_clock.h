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
