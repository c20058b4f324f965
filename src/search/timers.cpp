#include "search/timers.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "board/require.h"

namespace {
struct Timer {
    std::thread thread;
    bool done = false;  // guarded by the registry's mutex
};

// Pending timers. Cancelling bumps the generation: a timer whose generation
// is no longer current wakes up and returns without running its action.
struct TimerRegistry {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t generation = 0;
    std::list<Timer> timers;
};

// Never destroyed: a search joined during the process's exit still cancels
// its timers as it ends, whichever file's objects are destroyed first.
TimerRegistry& registry() {
    static TimerRegistry& instance = *new TimerRegistry;
    return instance;
}

// Joins the timers still pending when the process exits.
struct TimerReaper {
    ~TimerReaper() { timers_cancel_all(); }
};
TimerReaper reaper;

// Sleeps ms milliseconds (not at all when ms <= 0); false when the timers of
// that generation were cancelled meanwhile.
bool sleep_unless_cancelled(int64_t ms, uint64_t generation) {
    TimerRegistry& r = registry();
    std::unique_lock lock(r.mutex);
    if (ms > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        r.cv.wait_until(lock, deadline, [&r, generation] { return r.generation != generation; });
    }
    return r.generation == generation;
}
}  // namespace

void stopwatch_sleep(int64_t ms, const std::function<void()>& action) {
    uint64_t generation;
    {
        std::lock_guard lock(registry().mutex);
        generation = registry().generation;
    }
    if (sleep_unless_cancelled(ms, generation)) action();
}

void timer_start(int64_t ms, std::function<void()> action) {
    TimerRegistry& r = registry();
    bool started = true;
    {
        std::lock_guard lock(r.mutex);
        // Reap the timers that have fired; their threads are finishing.
        for (auto it = r.timers.begin(); it != r.timers.end();) {
            if (it->done) {
                it->thread.join();
                it = r.timers.erase(it);
            } else {
                ++it;
            }
        }
        Timer& timer = r.timers.emplace_back();
        const uint64_t generation = r.generation;
        try {
            timer.thread = std::thread([&r, &timer, ms, generation, action = std::move(action)] {
                if (sleep_unless_cancelled(ms, generation)) action();
                std::lock_guard done_lock(r.mutex);
                timer.done = true;
            });
        } catch (const std::system_error&) {
            started = false;
        } catch (const std::bad_alloc&) {
            started = false;
        }
        // No thread to join: the entry goes before anyone cancels it.
        if (!started) r.timers.pop_back();
    }
    // A timer that cannot have its thread ends the engine, as a fatal error does.
    require(started, "info string could not start a timer thread\n");
}

void timers_cancel_all() {
    TimerRegistry& r = registry();
    std::list<Timer> cancelled;
    {
        std::lock_guard lock(r.mutex);
        ++r.generation;
        cancelled.splice(cancelled.end(), r.timers);
    }
    r.cv.notify_all();
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = cancelled.begin(); it != cancelled.end();) {
        if (it->thread.get_id() == self) {
            // A timer's own action cancelling the timers: its node must
            // outlive it, so it goes back to be reaped later.
            auto own = it++;
            std::lock_guard lock(r.mutex);
            r.timers.splice(r.timers.end(), cancelled, own);
        } else {
            it->thread.join();
            ++it;
        }
    }
}
