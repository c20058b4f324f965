/*
 * Checks the evaluation suite through its printed text and its running counters. Single positions
 * go through test_eval with chosen bounds, and the captured block is compared with expected text
 * while the counters and eval_total_distance build up from call to call. The whole suite is then
 * run once, its output is parsed back into entries, and passes and distance are recomputed from
 * those entries to be held against the suite's own totals. The expected values assume that the
 * counters stand at zero when a single-position test starts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/report.h"
#include "selftest/eval_suite.h"
#include "selftest/suite_counters.h"

#include "captured_output.h"
#include "fatal_exit.h"
#include "state_guard.h"

namespace {

using EvalSuiteTest = GuardedTest;

// Returns only the printed text; the counters and the distance that test_eval changes stay
// changed, so the order of calls within a test matters.
std::string run_one(const char* label, const char* fen, int16_t lower, int16_t upper) {
    return captured([&] { test_eval(label, fen, lower, upper); });
}

const char* const RULE = "----------------------------------------------\n";

TEST_F(EvalSuiteTest, OnePositionAgainstItsBounds) {
    // The start position evaluates to 0.
    EXPECT_EQ(run_one("startpos", START_FEN, 0, 0),
              std::string("testing startpos:\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\n"
                          "eval =  0 (<0, 0>)\n") +
                  RULE);
    EXPECT_EQ(eval_total_distance, 0);

    // Middle -80: a score of 0 is 80 away and above the upper bound.
    EXPECT_EQ(run_one("above", START_FEN, -150, -10),
              std::string("testing above:\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\n"
                          "eval =  0 (<-150, -10>)\nFAIL: eval = 0 above expected bounds = -10\n") +
                  RULE);
    // The middle is -150 + 140 / 2 = -80. The first call added 0, so the sum is 80.
    EXPECT_EQ(eval_total_distance, 80);

    const std::string below = run_one("below", START_FEN, 5, 10);
    EXPECT_NE(below.find("FAIL: eval = 0 below expected bounds = 5\n"), std::string::npos) << below;
    EXPECT_EQ(eval_total_distance, 80 + 7);  // middle 5 + 5 / 2 = 7

    // Both bounds are inclusive; middles 0 + 10 / 2 = 5 and -5 + 5 / 2 = -3.
    EXPECT_EQ(run_one("lower", START_FEN, 0, 10).find("FAIL"), std::string::npos);
    EXPECT_EQ(run_one("upper", START_FEN, -5, 0).find("FAIL"), std::string::npos);
    EXPECT_EQ(eval_total_distance, 87 + 5 + 3);
    // Five calls so far: "startpos", "lower" and "upper" pass, "above" and "below" fail.
    EXPECT_EQ(testsuite::total, 5u);
    EXPECT_EQ(testsuite::success, 3u);
    EXPECT_EQ(testsuite::fail, 2u);
}

TEST_F(EvalSuiteTest, BlackToMoveBoundsAreFromBlacksSide) {
    // Bare kings: 80 for White, so -80 with Black to move.
    const std::string out = run_one("black", "k7/8/8/8/4K3/8/8/8 b - - 0 1", -80, -80);
    // Score and bounds are both printed for the side to move, with no flip to White's view.
    EXPECT_NE(out.find("eval =  -80 (<-80, -80>)\n"), std::string::npos) << out;
    EXPECT_EQ(testsuite::success, 1u);
}

TEST_F(EvalSuiteTest, FewerThanFourFieldsIsFatal) {
    // The FEN has three fields: board, side to move and castling.
    EXPECT_FATAL_EXIT(test_eval("short", "8/8/8/8/8/8/8/8 w -", 0, 0),
                      "^FEN was not comprised of at least 4 parts: '8/8/8/8/8/8/8/8 w -'\n$");
}

// One printed block. The failed flag records whether a FAIL line was printed, so the test can
// compare it with the bounds.
struct SuiteEntry {
    std::string label, fen;
    int eval = 0, lower = 0, upper = 0;
    bool failed = false;
};

// Reads the suite's printed blocks back.
std::vector<SuiteEntry> parse_suite(const std::string& out, std::string* summary) {
    std::vector<SuiteEntry> entries;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("testing ", 0) == 0) {
            SuiteEntry e;
            // Drops the 8 characters of "testing " and the final colon: "testing startpos:" has
            // 17, so 17 - 9 = 8 remain, "startpos".
            e.label = line.substr(8, line.size() - 9);
            std::getline(in, e.fen);
            std::getline(in, line);
            // Numbers that cannot be read keep their initial 0.
            std::sscanf(line.c_str(), "eval =  %d (<%d, %d>)", &e.eval, &e.lower, &e.upper);
            // This is either the FAIL line or the closing rule; after a FAIL line one more read
            // reaches the rule.
            std::getline(in, line);
            if (line.rfind("FAIL: ", 0) == 0) {
                e.failed = true;
                std::getline(in, line);
            }
            // getline strips the newline that RULE includes, so it is put back for the comparison.
            EXPECT_EQ(line + "\n", RULE) << e.label;
            entries.push_back(e);
        } else if (line.rfind("EVAL TESTS ", 0) == 0) {
            *summary = line;
        }
    }
    return entries;
}

TEST_F(EvalSuiteTest, WholeSuite) {
    // Stale values that the suite must clear itself, or the totals checked below would come out
    // too high.
    testsuite::total = testsuite::success = testsuite::fail = 99;
    eval_total_distance = 12345;
    const std::string out = captured(testuite_eval);
    std::string summary;
    const std::vector<SuiteEntry> entries = parse_suite(out, &summary);

    // Stops the test here on a wrong count, since the fixed indexes below need all the entries.
    ASSERT_EQ(entries.size(), 72u);
    EXPECT_EQ(entries.front().label, "startpos");
    EXPECT_FALSE(entries.front().failed);
    EXPECT_EQ(entries[28].label, "EG K v kn");
    EXPECT_EQ(entries[29].label, "EG KN v k");
    EXPECT_EQ(entries.back().label, "EG KPB v kp");

    int passed = 0, distance = 0;
    for (const SuiteEntry& e : entries) {
        const bool inside = e.lower <= e.eval && e.eval <= e.upper;
        EXPECT_EQ(e.failed, !inside) << e.label;
        passed += inside;
        // Halving the width rather than the sum matters for odd widths: -5 to 0 gives -5 + 2 = -3,
        // while (-5 + 0) / 2 would give -2.
        const int mid = e.lower + (e.upper - e.lower) / 2;
        distance += std::abs(mid - e.eval);
        // The printed FEN evaluates to the printed score, and the report's
        // last line is that score for White.
        const Board b = parsing_from_fen(e.fen.c_str());
        EXPECT_EQ(eval_evaluate(&b), e.eval) << e.label;
        const std::string report = captured([&] { eval_evaluate_debug(&b); });
        const std::string last = "static cp eval white = " +
                                 std::to_string(b.side_to_move == black ? -e.eval : e.eval) + "\n";
        EXPECT_EQ(report.substr(report.size() - last.size()), last) << e.label;
    }
    EXPECT_EQ(testsuite::total, 72u);
    EXPECT_EQ(testsuite::success, static_cast<uint32_t>(passed));
    EXPECT_EQ(testsuite::fail, 72u - passed);
    EXPECT_EQ(eval_total_distance, distance);
    // The suite's result is the evaluation's: any change to the evaluation
    // that moves a score shows here.
    EXPECT_EQ(summary, "EVAL TESTS 52/72 (total dist = 4141) ");
    EXPECT_EQ(passed, 52);
    EXPECT_EQ(distance, 4141);
    // The summary must end the output; the extra 1 is the newline removed by getline.
    EXPECT_EQ(out.substr(out.size() - summary.size() - 1), summary + "\n");
}

}  // namespace
