#include "selftest/search_suite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "search/async.h"
#include "search/transposition.h"
#include "selftest/suite_counters.h"

#include "captured_output.h"
#include "fatal_exit.h"
#include "state_guard.h"

namespace {
// "<digits>.<three digits>s\n", the suites' way of printing seconds.
// White mates at once with Qxf7.
constexpr const char* SCHOLAR = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";

using SearchSuiteTest = GuardedTest;

TEST_F(SearchSuiteTest, SetsOutsideOneToFourRunNothing) {
    for (int set : {0, 5, -1}) {
        testsuite::total = testsuite::success = testsuite::fail = 7;
        search_async_stop();
        const std::string out = captured([&] { testsuite_search(set); });
        const std::string tail = "SEARCH TESTS 0/0 \n";
        const size_t at = out.find('\n');
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.rfind("time ", 0), 0u) << out;
        EXPECT_TRUE(is_seconds_text(out.substr(5, at - 4))) << out;
        EXPECT_EQ(out.substr(at + 1), tail);
        EXPECT_EQ(testsuite::total, 0u);
        EXPECT_EQ(testsuite::fail, 0u);
        // A stale stop must not cut the suite's first search short.
        EXPECT_FALSE(async_is_stop_command_given.load()) << "set " << set;
    }
}

TEST_F(SearchSuiteTest, FoundMoveCountsAsSuccess) {
    const std::string out = captured([] { test_search("scholar", "h5f7", SCHOLAR, 3); });
    EXPECT_EQ(out.rfind("\ntesting scholar ...\n", 0), 0u) << out;
    EXPECT_NE(out.find("bestmove h5f7"), std::string::npos) << out;
    EXPECT_EQ(out.find("SEARCH FAIL"), std::string::npos) << out;
    EXPECT_EQ(testsuite::total, 1u);
    EXPECT_EQ(testsuite::success, 1u);
    EXPECT_EQ(testsuite::fail, 0u);
}

TEST_F(SearchSuiteTest, FailureLineShowsBothMovesByTheirCodes) {
    // The expected move needs not be legal: the line writes its code.
    struct Case {
        const char* expected;
        const char* line;
    } cases[] = {
        {"e1g1", "SEARCH FAIL: 'scholar' depth=3 (should e1g1 was h5f7) \n"},
        {"e8c8", "SEARCH FAIL: 'scholar' depth=3 (should e8c8 was h5f7) \n"},
        {"b7b8n", "SEARCH FAIL: 'scholar' depth=3 (should b7b8n was h5f7) \n"},
        {"h5f7q", "SEARCH FAIL: 'scholar' depth=3 (should h5f7q was h5f7) \n"},
    };
    for (const Case& c : cases) {
        const std::string out = captured([&] { test_search("scholar", c.expected, SCHOLAR, 3); });
        const size_t at = out.find("SEARCH FAIL");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(at), c.line);
    }
    EXPECT_EQ(testsuite::total, 4u);
    EXPECT_EQ(testsuite::fail, 4u);
    EXPECT_EQ(testsuite::success, 0u);
}

TEST_F(SearchSuiteTest, UnderPromotionMustBeTheKnightItself) {
    // The search finds b1=N+; the queen promotion to the same square differs
    // only in the promotion bits and must not count as found.
    const std::string out = captured([] { test_search("UP-2", "b2b1q", "8/8/8/8/8/2K5/1p4R1/2k5 b - - 3 77", 5); });
    EXPECT_NE(out.find("(should b2b1q was b2b1n) \n"), std::string::npos) << out;
    EXPECT_EQ(testsuite::fail, 1u);
}

TEST_F(SearchSuiteTest, FenWithFewerThanFourFieldsIsFatal) {
    EXPECT_FATAL_EXIT(test_search("short", "e2e4", "  8/8/8/8/8/8/8/K6k w  ", 3),
                      "^FEN was not comprised of at least 4 parts: '  8/8/8/8/8/8/8/K6k w  '\n$");
}
}  // namespace
