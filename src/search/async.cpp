#include "search/async.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "board/require.h"

#include "search/iterative.h"
#include "search/search_clock.h"
#include "search/timers.h"
#include "search/transposition.h"

std::atomic<bool> async_is_currently_searching{false};
std::atomic<bool> async_is_stop_command_given{false};

namespace {
// Every search gets a serial number; a fixed-time timer stops only the
// search whose number it carries.
std::atomic<uint64_t> search_serial{0};
// How the running search was started to end.
std::atomic<SearchHold> search_started_hold{SearchHold::none};
// It has ended its iterations and waits for the stop flag now.
std::atomic<bool> search_is_holding{false};

std::mutex stop_mutex;
std::condition_variable stop_cv;

// The thread of the last search started. Only the command thread starts,
// joins or replaces it.
struct SearchThread {
    std::thread thread;
    // A front end that forgot to wait must not end the process through
    // std::terminate; the search is asked to stop and joined.
    ~SearchThread() {
        if (thread.joinable()) {
            search_async_stop();
            thread.join();
        }
    }
};
SearchThread current_search;

// A search that cannot have its thread ends the engine, as a fatal error
// does; the flags say first that nothing runs, and its timer goes.
void search_not_started() {
    timers_cancel_all();
    async_is_currently_searching.exchange(false);
    async_is_stop_command_given.exchange(false);
    require(false, "info string could not start a search thread\n");
}

MoveFuture start_search(const Board* board, uint8_t depth, bool verbose, SearchHold hold, bool timed, int64_t ms,
                        bool age_table, const RootMoves& root) {
    if (async_is_currently_searching.load()) return move_now(0);
    // The previous search has cleared its flags; at most its last line is
    // still being printed.
    if (current_search.thread.joinable()) current_search.thread.join();

    search_started_hold.store(hold);
    const bool wait_for_stop = hold != SearchHold::none;
    search_is_holding.store(false);
    async_is_currently_searching.exchange(true);
    async_is_stop_command_given.exchange(false);
    const uint64_t serial = search_serial.fetch_add(1) + 1;
    // Armed after the stop flag is cleared, so its stop cannot be lost, and
    // before the search runs, so the search's end always finds and cancels it.
    if (timed) {
        timer_start(ms, [serial] {
            if (search_serial.load() == serial) search_async_stop();
        });
    }

    std::promise<uint16_t> promise;
    MoveFuture future = promise.get_future().share();
    try {
        current_search.thread = std::thread([copy = *board, depth, reporter = &search_reporter(verbose), wait_for_stop,
                                             age_table, root, result = std::move(promise)]() mutable {
            if (age_table) transpositions_maintenance();
            result.set_value(search_iterative_run(&copy, depth, *reporter, wait_for_stop, root));
        });
    } catch (const std::system_error&) {
        search_not_started();
    } catch (const std::bad_alloc&) {
        search_not_started();
    }
    return future;
}
}  // namespace

MoveFuture search_async_depth(const Board* board, uint8_t depth, bool verbose, SearchHold hold, bool age_table,
                              const RootMoves& root) {
    return start_search(board, depth, verbose, hold, false, 0, age_table, root);
}

MoveFuture search_async_time(const Board* board, int64_t ms, bool verbose, const RootMoves& root) {
    return start_search(board, 128, verbose, SearchHold::none, true, ms, false, root);
}

MoveFuture move_now(uint16_t move) {
    std::promise<uint16_t> promise;
    promise.set_value(move);
    return promise.get_future().share();
}

void search_async_stop() {
    async_is_stop_command_given.exchange(true);
    // Taking the lock orders the flag before a holding search's next check.
    { std::lock_guard lock(stop_mutex); }
    stop_cv.notify_all();
}

void search_clear_stop() { async_is_stop_command_given.exchange(false); }

void search_stop_and_wait() {
    if (!current_search.thread.joinable()) return;
    if (async_is_currently_searching.load()) search_async_stop();
    current_search.thread.join();
    // The search clears the flag as it ends; a stop that raced its end must
    // not reach the next search (the search suite runs without a start).
    async_is_stop_command_given.exchange(false);
}

void search_wait() {
    if (current_search.thread.joinable()) current_search.thread.join();
}

bool search_waits_for_stop() {
    // Once a clock timer is armed (ponderhit), the search is bounded again.
    return async_is_currently_searching.load() && search_started_hold.load() != SearchHold::none &&
           search_clock::time_manage_state.load() == 0;
}

bool search_is_pondering() {
    return async_is_currently_searching.load() && search_started_hold.load() == SearchHold::ponder;
}

bool search_release_if_finished() {
    if (!async_is_currently_searching.load() || !search_is_holding.load()) return false;
    search_async_stop();
    return true;
}

void search_hold_until_stopped() {
    search_is_holding.store(true);
    std::unique_lock lock(stop_mutex);
    // The timeout covers writers that set the flag without notifying.
    while (!async_is_stop_command_given.load() && search_clock::time_manage_state.load() == 0) {
        stop_cv.wait_for(lock, std::chrono::milliseconds(5));
    }
    search_is_holding.store(false);
}
