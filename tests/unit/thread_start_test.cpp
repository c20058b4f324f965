// A search or timer thread that cannot be created ends the engine with its
// message and status 1. The failure is provoked by an address-space limit
// that leaves less room than one thread stack.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "board/fen.h"
#include "board/wall_clock.h"
#include "search/async.h"
#include "search/search_clock.h"
#include "time_management/time_manager.h"

#include "fatal_exit.h"
#include "state_guard.h"
#ifndef _WIN32
#include "address_space_limit.h"
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif

namespace {

#if !defined(_WIN32) && !defined(SANITIZED_BUILD)
// Leaves the process what it maps now and half a thread stack more: room
// for small allocations, none for the stack of a new thread. New threads
// get twice the stack they had, so that none can take over a stack that the
// C library kept from an ended thread.
bool limit_below_one_more_thread() {
    pthread_attr_t attr;
    size_t stack = 0;
    if (pthread_getattr_default_np(&attr) != 0) return false;
    const bool doubled = pthread_attr_getstacksize(&attr, &stack) == 0 && stack >= (1u << 20) &&
                         pthread_attr_setstacksize(&attr, 2 * stack) == 0 && pthread_setattr_default_np(&attr) == 0;
    pthread_attr_destroy(&attr);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (!doubled || pages == 0) return false;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + stack;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
#endif

struct Case {
    const char* name;
    std::function<void(const Board*)> before;  // runs while threads can still start
    std::function<void(const Board*)> start;   // runs under the limit
    const char* message;
};

TEST(ThreadStartDeathTest, ThreadThatCannotStartEndsTheEngine) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no address-space limit for a process to make thread creation fail";
#elif defined(SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' reserved shadow memory leaves no address-space limit that fails only a thread";
#else
    if (!address_space_limit_holds()) GTEST_SKIP() << "the address-space limit is not enforced here (QEMU user mode)";
    // A child of a fork would inherit the stacks of this process's ended
    // threads, which the C library reuses without mapping new ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Board board = parsing_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const auto nothing = [](const Board*) {};
    const Case cases[] = {
        {"depth search", nothing, [](const Board* b) { (void)search_async_depth(b, 5, false); },
         "^info string could not start a search thread\n$"},
        // The timer of a fixed-time search is armed before its search starts.
        {"fixed-time search", nothing, [](const Board* b) { (void)search_async_time(b, 100, false); },
         "^info string could not start a timer thread\n$"},
        {"stop timer", nothing, [](const Board* b) { time_management_trigger_timer(1000, board_hash(b)); },
         "^info string could not start a timer thread\n$"},
        {"ponderhit",
         [](const Board* b) {
             search_clock_set_allotted(1000);
             search_clock_set_start(time_now_ms());
             (void)search_async_depth(b, 128, false, SearchHold::ponder);
         },
         [](const Board* b) { time_management_ponderhit(b); }, "^info string could not start a timer thread\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                stdout_to_stderr();
                // The child starts afresh: a table for a search to probe.
                state_guard_reset();
                c.before(&board);
                if (!limit_below_one_more_thread()) std::exit(3);
                c.start(&board);
                std::exit(2);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.name;
    }
#endif
}

}  // namespace
