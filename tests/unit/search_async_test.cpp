/*
 * Exercises the background search: starting it, declining a second start, holding a finished
 * answer until a stop, and ending by time or by command. A start returns a future for the move,
 * while the running and stop states are shared atomic flags. Most tests therefore wait for the
 * search to end before they check that no stop flag is left for the next one. The last test covers
 * the timers on their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "board/fen.h"
#include "moves/movetext.h"
#include "search/async.h"
#include "search/iterative.h"
#include "search/movepick.h"
#include "search/timers.h"
#include "search/transposition.h"

#include "captured_output.h"
#include "state_guard.h"
#include "test_positions.h"

namespace {
using SearchAsyncTest = GuardedTest;

// Polls until done() holds; the test's own deadline is the test runner's.
template <typename F>
bool eventually(F done) {
    // With a sleep of 1 ms per round this gives up after a minute or more and returns false, so
    // callers must check the result.
    for (int i = 0; i < 60000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

size_t count_of(const std::string& text, const std::string& word) {
    size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // separately.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}
}  // namespace

TEST_F(SearchAsyncTest, DepthSearchAnswersThroughTheFuture) {
    Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    const MoveFuture f = search_async_depth(&board, 4, false);
    // The search works on its own copy: the caller may change its Board at once.
    board = parsing_from_fen(START_FEN);
    const Move answer = f.get();
    // The future says that the answer is there, not that the search has wound down; the flags are
    // read after this wait.
    search_wait();
    EXPECT_FALSE(async_is_currently_searching.load());
    EXPECT_FALSE(async_is_stop_command_given.load());

    // The comparison search must start from the same state; table entries left by the first one
    // could change its choice.
    state_guard_reset();
    const Board same = parsing_from_fen(MIDDLE_GAME_FEN);
    EXPECT_EQ(answer, search_iterative(&same, 4, false));
}

TEST_F(SearchAsyncTest, StartWhileRunningIsDeclined) {
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    // The hold keeps this search in progress until a stop, even if it ran out of depth, so the
    // starts below are sure to meet a running one.
    const MoveFuture running = search_async_depth(&board, 128, false, SearchHold::until_stop);
    EXPECT_TRUE(search_waits_for_stop());
    for (const MoveFuture& declined : {search_async_depth(&board, 3, false), search_async_time(&board, 0, false)}) {
        // A declined start must be ready at once with move 0. The assertion comes first because
        // `get()` on an unready future would block.
        ASSERT_EQ(declined.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(declined.get(), 0);
    }
    // The declined fixed-time start armed nothing that could stop the running search.
    EXPECT_FALSE(async_is_stop_command_given.load());
    // A timeout on a zero wait means that the running search has not answered yet.
    EXPECT_EQ(running.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    search_stop_and_wait();
    EXPECT_NE(running.get(), 0);
    EXPECT_FALSE(search_waits_for_stop());
    EXPECT_FALSE(async_is_currently_searching.load());
    EXPECT_FALSE(async_is_stop_command_given.load());
}

TEST_F(SearchAsyncTest, FinishedSearchWaitsForStopBeforeAnswering) {
    EXPECT_FALSE(search_release_if_finished()) << "no search runs";
    const Board board = parsing_from_fen(MATE_IN_ONE_FEN);
    bool released = false;
    const std::string out = captured([&] {
        const MoveFuture f = search_async_depth(&board, 128, true, SearchHold::until_stop);
        // The mate ends the iterations at once; the search then holds.
        released = eventually([] { return search_release_if_finished(); });
        EXPECT_EQ(f.get(), parsing_move_from_uci("a1a8"));
        // Waiting inside the capture makes sure the search has printed everything before the
        // output is collected.
        search_wait();
    });
    EXPECT_TRUE(released);
    EXPECT_EQ(count_of(out, "bestmove a1a8\n"), 1u) << out;
    // One info line for a limit of 128 shows that the iterations ended with the first one.
    EXPECT_EQ(count_of(out, "info depth "), 1u) << out;
    EXPECT_FALSE(async_is_stop_command_given.load());
}

TEST_F(SearchAsyncTest, BoundedSearchDoesNotHold) {
    const Board board = parsing_from_fen(MATE_IN_ONE_FEN);
    const MoveFuture f = search_async_depth(&board, 128, false);
    // Without the hold the answer must arrive with no stop given.
    EXPECT_EQ(f.get(), parsing_move_from_uci("a1a8"));
    search_wait();
    const Board middle = parsing_from_fen(MIDDLE_GAME_FEN);
    search_async_depth(&middle, 128, false);
    // The answer depends on the kind of search, not on whether one is running.
    EXPECT_FALSE(search_waits_for_stop());
    search_stop_and_wait();
}

TEST_F(SearchAsyncTest, FixedTimeOfZeroStillCompletesTheFirstIteration) {
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    // Zero and a negative time are both used up before the search can begin, yet a real move must
    // come back.
    for (long ms : {0L, -5L}) {
        const MoveFuture f = search_async_time(&board, ms, false);
        EXPECT_NE(f.get(), 0) << ms;
        search_wait();
        EXPECT_FALSE(async_is_stop_command_given.load());
    }
}

TEST_F(SearchAsyncTest, SearchEndCancelsItsTimer) {
    // A timer of a minute: the stop ends the search, and the search's end
    // must wake and finish the timer, or this wait would take that minute.
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    const MoveFuture f = search_async_time(&board, 60000, false);
    search_stop_and_wait();
    // Even a search stopped right after its start owes a move.
    EXPECT_NE(f.get(), 0);
    EXPECT_FALSE(async_is_stop_command_given.load());
}

TEST_F(SearchAsyncTest, StopWithoutSearchLeavesNoFlag) {
    search_stop_and_wait();
    EXPECT_FALSE(async_is_stop_command_given.load());
    search_wait();
}

TEST_F(SearchAsyncTest, TimersFireOrAreCancelled) {
    std::atomic<int> fired{0};
    stopwatch_sleep(0, [&] { ++fired; });
    stopwatch_sleep(-3, [&] { ++fired; });
    // No polling is needed: `stopwatch_sleep` has run its callback by the time it returns, and
    // times of zero or less do not wait.
    EXPECT_EQ(fired.load(), 2);

    timer_start(0, [&] { ++fired; });
    // `timer_start` may return before its callback has run, hence the polling and the atomic
    // counter.
    EXPECT_TRUE(eventually([&] { return fired.load() == 3; }));

    std::atomic<bool> late{false};
    timer_start(60000, [&] { late = true; });
    timer_start(60000, [&] { late = true; });
    // Two timers are pending, so cancelling one is not enough. Their callbacks refer to the local
    // `late` and must not outlive this test.
    timers_cancel_all();
    EXPECT_FALSE(late.load());
    timers_cancel_all();  // nothing left: returns at once
}
