#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/wall_clock.h"
#include "search/async.h"
#include "search/search_clock.h"
#include "search/transposition.h"
#include "time_management/time_manager.h"

#include "captured_output.h"
#include "fatal_exit.h"
#include "state_guard.h"

namespace {

// Kept outside the function because the jitter source is passed as a plain function, just as
// std::rand is. 20 is the neutral draw: 22 * (20 - 20) adds nothing.
int jitter_value = 20;
int jitter_calls = 0;
int fixed_jitter() {
    ++jitter_calls;
    return jitter_value;
}

// The "go" arguments as the command handler hands them over.
struct Arguments {
    // All words are stored before a pointer is taken, since a growing vector moves its strings and
    // would leave earlier pointers dangling. An empty text gives an argc of 0.
    explicit Arguments(const std::string& text) {
        std::istringstream in(text);
        for (std::string word; in >> word;) words.push_back(word);
        for (auto& w : words) pointers.push_back(w.data());
    }
    char** argv() { return pointers.data(); }
    int argc() const { return static_cast<int>(pointers.size()); }
    std::vector<std::string> words;
    // These point into words, so a copied object would still refer to the strings of the one it
    // was copied from.
    std::vector<char*> pointers;
};

constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
// Phase sums on the divisor's boundaries (queen 4, rook 2, minor 1).
constexpr const char* PHASE_6 = "r3k3/8/8/8/8/8/8/R3K2R w - - 0 1";
constexpr const char* PHASE_7 = "rn2k3/8/8/8/8/8/8/R3K2R w - - 0 1";
constexpr const char* PHASE_18 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1B1KB1R w KQkq - 0 1";
constexpr const char* PHASE_19 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KB1R w KQkq - 0 1";
// Ra8 mates; White has other moves.
constexpr const char* BACK_RANK_MATE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
// White's only legal move is Kxb2.
constexpr const char* ONE_LEGAL_MOVE = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";

using TimeManagerTest = GuardedTest;

struct BudgetCase {
    const char* name;
    const char* fen;
    const char* arguments;
    int32_t overhead;
    bool ponder_option;
    int r;
    // -1 means that no budget was worked out. The cap can go below zero as well: 30 - 15 - 20 =
    // -5.
    int32_t expected;
    bool draws_jitter;
};

// In the row with everything off the divisor, phase 6 takes 20 from 45 and the increment and the
// ponder option 10 each, leaving 5. 100000 / 5 + 251 = 20251, less 10 is 20241, and 202 * 20 for
// r=0 brings 24281. An increment that is large against the clock gives half of itself instead, 600
// / 2 = 300. With movestogo 10 the sum is (10020 - 20) / 10 + 100 - 50 = 1050. Neither of these
// two draws jitter.
const BudgetCase BUDGET_CASES[] = {
    // 100000 / 45 = 2222; 2212 + 22 * (20 - r).
    {"worked example r=0", START_FEN, "wtime 100000 btime 100000", 0, false, 0, 2652, true},
    {"worked example r=20", START_FEN, "wtime 100000 btime 100000", 0, false, 20, 2212, true},
    {"worked example r=39", START_FEN, "wtime 100000 btime 100000", 0, false, 39, 1794, true},
    {"black reads its own clock", AFTER_E4, "wtime 1000 winc 5000 btime 100000", 0, false, 20, 2212, true},
    {"no clock", START_FEN, "", 0, false, 20, -1, false},
    {"15 ms left", START_FEN, "wtime 15", 0, false, 20, -1, false},
    {"overhead eats the clock", START_FEN, "wtime 110", 100, false, 20, -1, false},
    {"increment twice the clock", START_FEN, "wtime 1000 winc 600", 0, false, 20, 300, false},
    {"movestogo 1", START_FEN, "wtime 1000 movestogo 1", 0, false, 20, 980, false},
    {"movestogo with overhead", START_FEN, "wtime 10020 winc 100 movestogo 10 winc 100", 50, false, 20, 1050, false},
    {"movestogo 0 is absent", START_FEN, "wtime 100000 movestogo 0", 0, false, 20, 2212, true},
    {"phase 6", PHASE_6, "wtime 100000", 0, false, 20, 3990, true},
    {"phase 7", PHASE_7, "wtime 100000", 0, false, 20, 2847, true},
    {"phase 18", PHASE_18, "wtime 100000", 0, false, 20, 2847, true},
    {"phase 19", PHASE_19, "wtime 100000", 0, false, 20, 2212, true},
    {"increment 50", START_FEN, "wtime 100000 winc 50", 0, false, 20, 2262, true},
    {"increment 51", START_FEN, "wtime 100000 winc 51", 0, false, 20, 2541, true},
    {"increment 251", START_FEN, "wtime 100000 winc 251", 0, false, 20, 3098, true},
    {"ponder option on", START_FEN, "wtime 100000", 0, true, 20, 2847, true},
    {"everything off the divisor", PHASE_6, "wtime 100000 winc 251", 0, true, 0, 24281, true},
    {"overhead in the formula", START_FEN, "wtime 100000", 1000, false, 20, 1212, true},
    {"x raised to 20", START_FEN, "wtime 100", 0, false, 0, 10, true},
    {"later pairs win", START_FEN, "wtime 5 wtime 100000", 0, false, 20, 2212, true},
    {"a key as last argument has no value", START_FEN, "btime 100000 wtime", 0, false, 20, -1, false},
    {"values are not skipped", START_FEN, "wtime winc 100000", 0, false, 20, -20, false},
    {"not a number reads 0", START_FEN, "wtime abc", 0, false, 20, -1, false},
    {"digits then letters", START_FEN, "wtime 100000ms", 0, false, 20, 2212, true},
    {"cut to 32 bits", START_FEN, "wtime 4294967296", 0, false, 20, -1, false},
    {"cut to 32 bits keeps the low half", START_FEN, "wtime 4295067296", 0, false, 20, 2212, true},
    {"other words are skipped", START_FEN, "ponder wtime 100000 foo", 0, false, 20, 2212, true},
    // Capped at T - O - 20.
    {"cap: movestogo 1 with increment", START_FEN, "wtime 1100 winc 500 movestogo 1", 0, false, 20, 1080, false},
    {"cap: increment above the clock", START_FEN, "wtime 1000 winc 3000", 0, false, 20, 980, false},
    {"cap: overhead leaves nothing", START_FEN, "wtime 30 winc 100", 15, false, 20, -5, false},
};

TEST_F(TimeManagerTest, BudgetFormula) {
    for (const BudgetCase& c : BUDGET_CASES) {
        SCOPED_TRACE(c.name);
        Board board = parsing_from_fen(c.fen);
        time_management_set_overhead(c.overhead);
        time_management_set_ponder(c.ponder_option);
        jitter_value = c.r;
        jitter_calls = 0;
        Arguments args(c.arguments);
        EXPECT_EQ(time_management_budget(&board, args.argv(), args.argc(), fixed_jitter), c.expected);
        // rand() is shared with the book: it is drawn only when the
        // divisor formula needs it.
        EXPECT_EQ(jitter_calls, c.draws_jitter ? 1 : 0);
    }
}

// Halves are truncated: 501 / 2 = 250 leaves 750, and 999 / 2 = 499 leaves 501. Once the elapsed
// time passes the budget the result stays at half, so a long ponder cannot use it up.
TEST_F(TimeManagerTest, PonderhitBudget) {
    struct Case {
        int32_t allotted, elapsed, expected;
    };
    // clang-format off
    const Case cases[] = {
        {1000, 100, 1000},  // a short ponder keeps the whole budget
        {1000, 500, 1000},  // twice elapsed equal to the budget still keeps it
        {1000, 501, 750},   // past half: half of elapsed is given up
        {1000, 999, 501},
        {1000, 1000, 500},
        {1000, 1001, 500},  // past the whole budget: halved
        {1001, 5000, 500},  // truncated
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(time_management_ponderhit_budget(c.allotted, c.elapsed), c.expected)
            << c.allotted << " " << c.elapsed;
}

// The difference is taken modulo 2^32. From INT32_MAX - 5 it is five steps to the maximum, one
// across to INT32_MIN and four more, 10 in all.
TEST(TimeElapsed, StaysRightAcrossTheClocksWrap) {
    struct Case {
        int32_t from, to, expected;
    };
    // clang-format off
    const Case cases[] = {
        {1000, 1250, 250},
        {INT32_MAX - 5, INT32_MIN + 4, 10},  // the signed reading wraps
        {-1, 3, 4},                          // the unsigned reading wraps
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(time_elapsed_ms(c.from, c.to), c.expected) << c.from << " " << c.to;
}

TEST_F(TimeManagerTest, RealJitterStaysInsideTheWorkedExampleBounds) {
    Board board = parsing_from_fen(START_FEN);
    Arguments args("wtime 100000 btime 100000");
    for (int i = 0; i < 200; ++i) {
        const int32_t budget = time_management_budget(&board, args.argv(), args.argc(), std::rand);
        ASSERT_GE(budget, 1794);
        ASSERT_LE(budget, 2652);
        // The step of 22 is 2222 / 100, truncated. The bounds above are the draws 39 and 0: 2212 -
        // 19 * 22 = 1794 and 2212 + 20 * 22 = 2652.
        ASSERT_EQ((budget - 2212) % 22, 0);
    }
}

TEST_F(TimeManagerTest, PonderStartsAnUntimedSearchWithOrWithoutTheOption) {
    // The budget's divisor is 45 here, 35 with the option's share of the
    // opponent's time; the jitter spreads each over a range.
    struct Case {
        bool option;
        int32_t min_budget, max_budget;
    };
    for (const Case& c : {Case{false, 1794, 2652}, Case{true, 2315, 3407}}) {
        time_management_set_ponder(c.option);
        Board board = parsing_from_fen(START_FEN);
        Arguments args("ponder wtime 100000 btime 100000");
        testing::internal::CaptureStdout();
        MoveFuture result = time_management_parse_uci(&board, args.argv(), args.argc());
        EXPECT_TRUE(search_is_pondering()) << c.option;
        EXPECT_TRUE(search_waits_for_stop()) << c.option;
        EXPECT_EQ(search_clock::time_manage_state.load(), 0u) << c.option;
        EXPECT_NE(search_clock::start.load(), -1) << c.option;
        EXPECT_GE(search_clock::allotted_time.load(), c.min_budget) << c.option;
        EXPECT_LE(search_clock::allotted_time.load(), c.max_budget) << c.option;
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << c.option;
        search_stop_and_wait();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(result.get(), 0) << c.option;
        EXPECT_FALSE(search_is_pondering()) << c.option;
        EXPECT_NE(out.find("\nbestmove "), std::string::npos) << out;
        search_clock_clear();
    }
}

TEST_F(TimeManagerTest, PonderhitTurnsThePonderSearchIntoATimedOne) {
    time_management_set_ponder(true);
    Board board = parsing_from_fen(START_FEN);
    // A clock this short gives a budget of a few milliseconds.
    Arguments args("ponder wtime 1000 btime 1000");
    testing::internal::CaptureStdout();
    MoveFuture result = time_management_parse_uci(&board, args.argv(), args.argc());
    const int32_t pondering_budget = search_clock::allotted_time.load();
    ASSERT_GT(pondering_budget, 0);
    time_management_ponderhit(&board);
    EXPECT_FALSE(search_waits_for_stop()) << "the search is bounded by the clock now";
    EXPECT_LE(search_clock::allotted_time.load(), pondering_budget);
    // The search ends by itself and leaves the clock idle.
    EXPECT_NE(result.get(), 0);
    search_wait();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(search_clock::time_manage_state.load(), 0u);
    EXPECT_EQ(search_clock::allotted_time.load(), -1);
    EXPECT_EQ(search_clock::start.load(), -1);

    // With a single legal move the ponder search is stopped, no timer armed.
    board = parsing_from_fen(ONE_LEGAL_MOVE);
    Arguments long_clock("ponder wtime 100000 btime 100000");
    testing::internal::CaptureStdout();
    result = time_management_parse_uci(&board, long_clock.argv(), long_clock.argc());
    time_management_ponderhit(&board);
    EXPECT_EQ(search_clock::time_manage_state.load(), 0u);
    EXPECT_EQ(result.get(), make_move(0, 9));
    search_wait();
    testing::internal::GetCapturedStdout();
}

// A budget of 251 ms or more ages the table once before the search, on the
// search thread; 250 does not. A stop that comes at once still lets the pass
// finish (an entry of age 1 expires) and the search answer with a move.
// The search finds a mate in one and ends after its first iteration, so its
// few stores run no pass of their own however late the stop reaches it (on
// a loaded machine a search from the start position can make the stores of
// this small table's pass first).
TEST_F(TimeManagerTest, AgeingPassBeforeSearchesOfAtLeast251Ms) {
    struct Case {
        const char* arguments;
        bool ponder_option;
        bool ages;
    } cases[] = {
        {"wtime 271 btime 271 movestogo 1", false, true},  // budget 251
        {"wtime 270 btime 270 movestogo 1", false, false},
        {"ponder wtime 271 btime 271 movestogo 1", true, true},
        {"ponder wtime 270 btime 270 movestogo 1", true, false},
    };
    // A slot far from any that the first iteration reaches.
    constexpr uint64_t KEY = 40503 + 7 * 65536ull;
    for (const Case& c : cases) {
        time_management_set_ponder(c.ponder_option);
        transpositions_clear();
        transpositions_put(KEY, 5, 17, 0, BOUND_EXACT);
        TranspositionEntry& entry = transpositions::array[KEY % transpositions::size];
        ASSERT_EQ(entry.key, KEY);
        entry.age = 1;

        Board board = parsing_from_fen(BACK_RANK_MATE);
        Arguments args(c.arguments);
        testing::internal::CaptureStdout();
        MoveFuture result = time_management_parse_uci(&board, args.argv(), args.argc());
        search_async_stop();
        EXPECT_EQ(result.get(), make_move(0, 56)) << c.arguments;
        search_wait();
        testing::internal::GetCapturedStdout();
        search_clock_clear();
        EXPECT_EQ(entry.key, KEY) << c.arguments;
        EXPECT_EQ(entry.age, c.ages ? 0 : 1) << c.arguments;
    }
}

TEST_F(TimeManagerTest, SingleLegalMoveAnswersAtOnceWithoutTimer) {
    Board board = parsing_from_fen(ONE_LEGAL_MOVE);
    Arguments args("wtime 100000 btime 100000");
    MoveFuture result;
    EXPECT_EQ(captured([&] { result = time_management_parse_uci(&board, args.argv(), args.argc()); }),
              "bestmove a1b2\n");
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(result.get(), make_move(0, 9));
    EXPECT_FALSE(async_is_currently_searching.load());
    EXPECT_EQ(search_clock::time_manage_state.load(), 0u);
    EXPECT_EQ(search_clock::start.load(), -1);
}

TEST_F(TimeManagerTest, OverheadBounds) {
    time_management_set_overhead(50000);
    EXPECT_EQ(time_management::configured_overhead.load(), 50000);
    time_management_set_overhead(0);
    EXPECT_EQ(time_management::configured_overhead.load(), 0);
    EXPECT_FATAL_EXIT(time_management_set_overhead(50001), "^overhead was too big 50001 vs max 50000\n$");
    EXPECT_FATAL_EXIT(time_management_set_overhead(-1), "^overhead was too small -1 vs min 0\n$");
    // The option is a 32-bit value: 2^32 + 7 is 7.
    time_management_set_overhead(4294967303L);
    // The cut to 32 bits comes before the range check, as the uncut value lies far above 50000 and
    // would have been fatal.
    EXPECT_EQ(time_management::configured_overhead.load(), 7);
}

}  // namespace
