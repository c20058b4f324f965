/*
 * Checks the perft checker `test_perft` from two sides: the known leaf counts of a table of
 * positions must all pass, and deliberately wrong, padded or short input must give the right
 * report. Each test but the fatal one captures the printed text. That text is then compared
 * together with the shared counters in `testsuite`, which the checker raises as it runs. The exact
 * counter comparisons need those counters to be zero when a test begins.
 */
#include "selftest/perft_suite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "selftest/suite_counters.h"

#include "captured_output.h"
#include "fatal_exit.h"
#include "state_guard.h"
#include "test_positions.h"

namespace {
// "<digits>.<three digits>s\n", the suites' way of printing seconds.
bool sanitized() {
    // The value must be exactly "1": an unset variable, or one set to "true", leaves the full leaf
    // budget in force.
    const char* v = std::getenv("TALVIK_SANITIZED");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

// The suite's positions with their first counts; a run takes the counts up
// to a leaf budget, so every position is checked even under the sanitizers.
struct PerftCase {
    const char* label;
    const char* fen;
    // `counts[d]` belongs to depth d + 1. Counts a row leaves out are zero, so {37, 1724, 63031}
    // means three depths and then the end of the list.
    int counts[6];
};
// Keep a row in depth order with no gap: counts are taken from the left, and everything after the
// first zero or over-budget count is dropped.
constexpr PerftCase CASES[] = {
    {"king and knights", "8/8/8/8/8/8/8/KNknNnNn w - -", {11, 97, 1223, 12956, 172980, 2131736}},
    {"king and bishops", "8/4k3/5b2/6b1/7B/8/K7/3B4 b - -", {20, 281, 5264, 83927, 1643419}},
    {"king and rooks", "3r4/8/4Rrk1/8/8/2K5/8/5R2 b - -", {21, 560, 12318, 321441}},
    {"king and queens", "8/8/2q1k3/8/3Q4/3K4/8/8 w - -", {27, 488, 9364, 186469}},
    {"knight bishop mix", "3b4/7b/bN3k2/1N3B2/2N5/2K5/b3N3/5b1b w - -", {39, 1073, 37230, 1133543}},
    {"knight bishop rook mix", "rrN1n1b1/8/1bk5/2Bn4/3K1n2/8/8/RR2N2B w - -", {30, 800, 23877, 695332}},
    {"knight bishop rook queen mix", "7N/4b1k1/2b2q2/n6n/4B3/1RR5/1K4N1/B5Q1 w - -", {38, 1311, 50378, 1873719}},
    {"king and pawns", "8/p4p2/pk6/2p2PP1/2P3p1/2p5/3PK2P/8 w - -", {13, 116, 1324, 12971, 136902, 1435651}},
    {"pinned pawns", "8/8/8/2k5/2pP4/4K3/8/8 b - d3", {7, 46, 333, 2615, 19301, 144498}},
    {"pinned pawns 2", "8/8/8/3k4/2p1pP2/1Q1N4/1K4B1/8 b - f3", {6, 171, 1197, 33411, 229529}},
    {"many promotions", "1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1", {21, 371, 6868, 143159}},
    {"supermix", "7N/2P1b1k1/P1b2q2/n3p2n/2p1B3/1RP4p/1K2PpN1/B5Q1 w - -", {39, 1537, 57922}},
    {"slav mix", "2kr3r/1p1bbp2/p1pn1qpp/Q1Pp3P/N5P1/5BB1/PP1RPP2/2K4R w - -", {40, 1263, 48539, 1564456}},
    {"castling opportunities",
     "r3k2r/1ppb1ppp/p1n1pq2/3p4/P1PPn3/3BPN2/PB1Q1PPP/R3K2R w KQkq - 2 12",
     {37, 1724, 63031}},
    {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281}},
    {"e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", {29, 835, 24825, 728887}},
    {"kiwi", KIWI_FEN, {48, 2039, 97862}},
    {"enpassant pinned", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
    {"enpassant pinned 2", "8/6bb/8/8/R1pP2k1/4P3/P7/K7 b - d3", {21, 206, 4135, 53486, 1045344}},
    {"enpassant pinned 3", "8/2p5/3p4/KP5r/1R2p2k/5P2/3P4/8 w - - 0 1", {13, 193, 2577, 42483, 613076}},
    {"enpassant 2", "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - b3 0 23", {46, 1356, 56661, 1803336}},
    {"carnage", CARNAGE_FEN, {6, 264, 9467, 422333}},
    {"carnage inversed", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
    {"bugsy", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"altsy", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
    {"promo", "rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR w KQkq - 0 5", {31, 957, 28885, 919300}},
    {"king and rooks 2", "8/2k1r3/3r4/8/8/1R6/2K3R1/8 w - -", {29, 792, 21085, 558207}},
    {"king and bishops 2", "8/2k5/b6b/8/8/1B6/2K5/6B1 w - -", {18, 337, 6620, 123940, 2470048}},
    {"king and knights 2", "8/2k1nn2/8/8/8/8/2K2NN1/8 w - -", {18, 359, 6176, 114053, 1911342}},
    {"king and queens 2", "8/2k2q2/3q4/8/8/8/1QK3Q1/8 w - -", {40, 1478, 46412, 1572567}},
    {"king and pawns 2", "8/p1k4p/8/8/8/8/2K1P1P1/8 w - -", {12, 144, 1535, 16290, 162078, 1611733}},
    {"xray", "5nkb/5p1p/Q2B2p1/8/P7/5BKP/6P1/6q1 w - - 4 33", {35, 1024, 31389, 934526}},
};

using PerftSuiteTest = GuardedTest;

TEST_F(PerftSuiteTest, EveryPositionPassesItsShallowDepths) {
    // With 200000 the first row stops after 172980 at depth 5; with 2500000 it also runs 2131736
    // at depth 6.
    const int budget = sanitized() ? 200000 : 2500000;
    uint32_t checks = 0;
    for (const PerftCase& c : CASES) {
        // The list ends at its first count that is not positive.
        int k[6] = {};
        // `checks` goes up once for each count copied, so at the end it is the number of depths
        // the checker should have counted.
        for (int d = 0; d < 6 && c.counts[d] > 0 && c.counts[d] <= budget; ++d, ++checks) k[d] = c.counts[d];
        // The closing 0 matters when all six slots are filled, as in the first row under the full
        // budget: it is then the sole end mark.
        const std::string out = captured([&] { test_perft(c.fen, c.label, k[0], k[1], k[2], k[3], k[4], k[5], 0); });
        EXPECT_EQ(out.find("fail!"), std::string::npos) << out;
        // `rfind` with start position 0 can match at the very beginning or not at all, which makes
        // this a prefix test.
        EXPECT_EQ(out.rfind(std::string("perft '") + c.label + "' " + c.fen + " \n", 0), 0u) << out;
    }
    // Guards against a passing run that checked almost nothing, for example after the budget or
    // the table was cut down.
    EXPECT_GE(checks, 100u);
    // A depth that was silently skipped prints no "fail!", so the text check above would miss it;
    // the totals do not.
    EXPECT_EQ(testsuite::total, checks);
    EXPECT_EQ(testsuite::success, checks);
    EXPECT_EQ(testsuite::fail, 0u);
}

TEST_F(PerftSuiteTest, WrongCountIsReportedAndTheListCarriesOn) {
    const std::string out = captured([] {
        // 401 is wrong on purpose, the true count being 400. Depth 3 must still run after it, and
        // the 0 must hide the 197281 behind it, which leaves three checks.
        test_perft("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "startpos", 20, 401, 8902, 0, 197281, 0);
    });
    const std::string head =
        "perft 'startpos' rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - \n"
        "  (1) 20 / 20 ok\n"
        "  (2) 401 / 400 fail!\n"
        "  (3) 8902 / 8902 ok\n"
        "-> time = ";
    EXPECT_EQ(out.substr(0, head.size()), head);
    // `substr` throws when its start lies past the end, so the start is clamped: output that is
    // too short then fails the expectation instead.
    EXPECT_TRUE(is_seconds_text(out.substr(std::min(head.size(), out.size())))) << out;
    EXPECT_EQ(testsuite::total, 3u);
    EXPECT_EQ(testsuite::success, 2u);
    EXPECT_EQ(testsuite::fail, 1u);
}

TEST_F(PerftSuiteTest, BlanksAroundTheFenAreSkipped) {
    // The table's first position again, with blanks before, after and between the fields; both
    // counts must come out unchanged.
    const std::string out = captured([] { test_perft("  8/8/8/8/8/8/8/KNknNnNn   w - -  ", "padded", 11, 97, 0); });
    EXPECT_NE(out.find("  (2) 97 / 97 ok\n"), std::string::npos) << out;
    EXPECT_EQ(testsuite::success, 2u);
}

TEST_F(PerftSuiteTest, FenWithFewerThanFourFieldsIsFatal) {
    // Board, side and castling rights make three fields, one short. The message quotes the whole
    // text, and the anchors allow nothing around it.
    EXPECT_FATAL_EXIT(test_perft("8/8/8/8/8/8/8/K6k w -", "short", 1, 0),
                      "^FEN was not comprised of at least 4 parts: '8/8/8/8/8/8/8/K6k w -'\n$");
}
}  // namespace
