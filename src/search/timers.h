#pragma once
// Cancellable timers: each runs an action on a thread of its own after a
// delay unless cancelled first. They belong to the search they were armed for.
#include <cstdint>
#include <functional>

// Sleeps ms milliseconds unless cancelled, then calls action. Timers belong
// to the search they were armed for and are cancelled when it ends.
void stopwatch_sleep(int64_t ms, const std::function<void()>& action);
// Starts a cancellable timer thread running stopwatch_sleep(ms, action).
void timer_start(int64_t ms, std::function<void()> action);
// Wakes every pending timer without running its action and waits for the threads.
void timers_cancel_all();
