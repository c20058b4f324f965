/*
 * Runs whole iterative-deepening searches on fixed positions and checks what comes out: the report
 * lines, the returned move, the stored root entry, and the global flags and clock. Tests of the
 * printed form go through search(), which captures the text, and parse(), which turns a report
 * line back into numbers. The later tests hand the search a reporter that writes into the global
 * recorded, so calls can be counted without reading text. Results depend on what earlier searches
 * left in global state, so the tests that compare two runs call state_guard_reset between them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/wall_clock.h"
#include "moves/movetext.h"
#include "search/async.h"
#include "search/iterative.h"
#include "search/movepick.h"
#include "search/reporter.h"
#include "search/search_clock.h"
#include "search/transposition.h"
#include "uci/output.h"

#include "captured_output.h"
#include "state_guard.h"
#include "test_positions.h"

namespace {
using IterativeTest = GuardedTest;

struct Searched {
    Move move;
    std::vector<std::string> lines;
};

// Gives one line per completed iteration and then the bestmove line, so n iterations make n + 1
// lines. The depth is narrowed to eight bits, so callers must stay within 0 to 255.
Searched search(const char* fen, int depth) {
    const Board board = parsing_from_fen(fen);
    Searched s{};
    s.lines = lines_of(captured([&] { s.move = search_iterative(&board, static_cast<uint8_t>(depth), true); }));
    return s;
}

// One iteration's report line, read back field by field.
struct Report {
    // Stays -1 for a line that did not parse, so a check of the depth also checks the form of the
    // line.
    int depth = -1;
    int score = 0;
    unsigned long long nodes = 0, nps = 0;
    std::string pv;
};

// The report in line; depth -1 unless the line has exactly the report's form.
Report parse(const std::string& line) {
    Report r;
    // %n stores the offset where the variation begins but does not count as a conversion, hence
    // the 4 below. A line that ends after "nps 0" yields all four numbers, yet pv_at stays -1 and
    // the line is refused.
    int pv_at = -1;
    if (std::sscanf(line.c_str(), "info depth %d score cp %d nodes %llu nps %llu pv %n", &r.depth, &r.score, &r.nodes,
                    &r.nps, &pv_at) != 4 ||
        pv_at < 0) {
        // A fresh Report, because sscanf may have filled some fields of r before it stopped.
        return Report{};
    }
    r.pv = line.substr(static_cast<size_t>(pv_at));
    // In a sscanf format a blank matches any amount of white space, even none. Printing the fields
    // again and comparing catches such lines; one longer than 511 characters is cut here and so
    // refused as well.
    char rebuilt[512];
    std::snprintf(rebuilt, sizeof rebuilt, "info depth %d score cp %d nodes %llu nps %llu pv %s", r.depth, r.score,
                  r.nodes, r.nps, r.pv.c_str());
    if (line != rebuilt) return Report{};
    return r;
}

Move mv(const char* text) { return parsing_move_from_uci(text); }
}  // namespace

TEST_F(IterativeTest, MateInOneEndsAfterTheFirstIteration) {
    const Searched s = search(MATE_IN_ONE_FEN, 10);
    // The limit is 10, but the mate found at depth 1 ends the deepening: one report and the
    // answer.
    ASSERT_EQ(s.lines.size(), 2u);
    const Report r = parse(s.lines[0]);
    EXPECT_EQ(r.depth, 1) << s.lines[0];
    EXPECT_EQ(r.score, 10000);
    EXPECT_EQ(r.pv, "a1a8");
    EXPECT_EQ(s.lines[1], "bestmove a1a8");
    EXPECT_EQ(s.move, mv("a1a8"));
}

TEST_F(IterativeTest, RootWithoutMovesReportsNoVariationAndNoMove) {
    struct Case {
        const char* fen;
        const char* score;
    } cases[] = {{MATED_FEN, "-10000"}, {STALEMATE_FEN, "0"}};
    for (const Case& c : cases) {
        const Searched s = search(c.fen, 3);
        std::vector<std::string> expected;
        // Every depth is still reported, with the root as its single node and no pv part. parse()
        // would refuse such lines, so they are compared as whole text.
        for (int d = 1; d <= 3; ++d)
            expected.push_back("info depth " + std::to_string(d) + " score cp " + c.score + " nodes 1 nps 0");
        expected.push_back("bestmove (none)");
        EXPECT_EQ(s.lines, expected) << c.fen;
        EXPECT_EQ(s.move, 0);
    }
}

TEST_F(IterativeTest, DepthLimits) {
    const Searched none = search(MIDDLE_GAME_FEN, 0);
    // Depth 0 runs no iteration, so the answer stands alone.
    ASSERT_EQ(none.lines.size(), 1u);
    EXPECT_EQ(none.lines[0], "bestmove (none)");
    EXPECT_EQ(none.move, 0);

    // A root without moves runs through every iteration at no cost.
    const Searched deep = search(MATED_FEN, 200);
    // The request for 200 is capped at 128: reports at indices 0 to 127, the answer at 128.
    ASSERT_EQ(deep.lines.size(), 129u);
    EXPECT_EQ(deep.lines[127], "info depth 128 score cp -10000 nodes 1 nps 0");
    EXPECT_EQ(deep.lines[128], "bestmove (none)");

    const Searched two = search(MIDDLE_GAME_FEN, 2);
    ASSERT_EQ(two.lines.size(), 3u);
    const Report one = parse(two.lines[0]);
    const Report second = parse(two.lines[1]);
    EXPECT_EQ(one.depth, 1) << two.lines[0];
    EXPECT_EQ(second.depth, 2) << two.lines[1];
    // At most one move per ply of the iteration.
    EXPECT_LE(one.pv.size(), 5u);
    // Two moves of four characters, each followed by a blank, make 10.
    EXPECT_LE(second.pv.size(), 10u);
    // "bestmove " has nine characters and the move four, so 13 leaves a ponder move out of the
    // comparison.
    EXPECT_EQ(two.lines[2].substr(0, 13), "bestmove " + second.pv.substr(0, 4));
}

TEST_F(IterativeTest, QuietFormPrintsNothingAndAgrees) {
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    Move quiet = 0;
    EXPECT_EQ(captured([&] { quiet = search_iterative(&board, 5, false); }), "");

    // Without this the second search would start from what the first one stored and would not be
    // an independent run.
    state_guard_reset();
    const Searched verbose = search(MIDDLE_GAME_FEN, 5);
    EXPECT_EQ(verbose.move, quiet);
    EXPECT_NE(quiet, 0);
    ASSERT_EQ(verbose.lines.size(), 6u);
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(verbose.lines[5].rfind("bestmove ", 0), 0u);
}

TEST_F(IterativeTest, SearchStoresTheRootAndLeavesTheCallersBoard) {
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    const Board before = board;
    const Move best = search_iterative(&board, 4, false);
    EXPECT_EQ(std::memcmp(&board, &before, sizeof board), 0);
    // The entry under the root's key must come from the last iteration: depth 4, an exact score
    // and the same move as the answer.
    const TranspositionEntry* root = transpositions_probe(board_hash(&board));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->move, best);
    EXPECT_EQ(root->depth, 4);
    EXPECT_EQ(root->bound, BOUND_EXACT);
}

TEST_F(IterativeTest, StopRequestStillCompletesTheFirstIteration) {
    search_async_stop();
    // Set by hand so that the final check shows the search itself clearing it, along with the stop
    // request.
    async_is_currently_searching = true;
    const Searched s = search(MIDDLE_GAME_FEN, 8);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(parse(s.lines[0]).depth, 1) << s.lines[0];
    EXPECT_NE(s.move, 0);
    EXPECT_FALSE(async_is_stop_command_given.load());
    EXPECT_FALSE(async_is_currently_searching.load());
}

TEST_F(IterativeTest, ClockRulesAndTheirReset) {
    // A budget whose three quarters are long gone: one iteration only.
    search_clock_set_key(12345);
    search_clock_set_allotted(1000);
    // The start lies 10000 ms back, far beyond 750, three quarters of the budget. The subtraction
    // is unsigned so that it wraps instead of overflowing.
    search_clock_set_start(static_cast<int32_t>(static_cast<uint32_t>(time_now_ms()) - 10000u));
    const Searched short_of_time = search(MIDDLE_GAME_FEN, 8);
    EXPECT_EQ(short_of_time.lines.size(), 2u);
    // A clock-timed search uses up its settings, which is why the next case has to set the key
    // again.
    EXPECT_EQ(search_clock::time_manage_state.load(), 0u);
    EXPECT_EQ(search_clock::allotted_time.load(), -1);
    EXPECT_EQ(search_clock::start.load(), -1);

    // A generous budget leaves the depth limit in charge.
    search_clock_set_key(12345);
    search_clock_set_allotted(100000000);
    search_clock_set_start(time_now_ms());
    const Searched plenty = search(MIDDLE_GAME_FEN, 3);
    EXPECT_EQ(plenty.lines.size(), 4u);
    EXPECT_EQ(search_clock::time_manage_state.load(), 0u);

    // Without a clock-timed search the clock state is left alone.
    search_clock_set_allotted(777);
    search_clock_set_start(5);
    search(MIDDLE_GAME_FEN, 1);
    EXPECT_EQ(search_clock::allotted_time.load(), 777);
    EXPECT_EQ(search_clock::start.load(), 5);
}

TEST_F(IterativeTest, PonderMoveComesFromTheTable) {
    const Searched s = search(MIDDLE_GAME_FEN, 5);
    // The answer is the last line, so the deepest iteration's report is the one before it.
    const std::string& last_report = s.lines[s.lines.size() - 2];
    const std::string pv = last_report.substr(last_report.find(" pv ") + 4);
    // Two four-character moves and the blank between them; the offsets 0 and 5 below rely on this
    // layout.
    ASSERT_GE(pv.size(), 9u);
    EXPECT_EQ(s.lines.back(), "bestmove " + pv.substr(0, 4) + " ponder " + pv.substr(5, 4));
}

namespace {
// What a search reported, call by call.
struct Recorded {
    std::vector<IterationReport> iterations;
    int current_moves = 0;
    int best_moves = 0;
    Move best = 0, ponder = 0;
    // Start as true so that false afterwards proves the callback ran and saw both flags already
    // cleared.
    bool running_at_answer = true, stop_at_answer = true;
};
Recorded recorded;

// These lambdas capture nothing and can only reach the global recorded, so a test must reset it
// before each run.
const SearchReporter recording_reporter = {
    [](Board*, const IterationReport& r) { recorded.iterations.push_back(r); },
    [](uint16_t, uint8_t, uint8_t) { ++recorded.current_moves; },
    [](uint16_t best, uint16_t ponder) {
        ++recorded.best_moves;
        recorded.best = best;
        recorded.ponder = ponder;
        recorded.running_at_answer = async_is_currently_searching.load();
        recorded.stop_at_answer = async_is_stop_command_given.load();
    },
};
}  // namespace

TEST_F(IterativeTest, ReporterGetsEachIterationThenTheAnswerAfterTheFlagsAreCleared) {
    recorded = Recorded{};
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    async_is_currently_searching = true;
    const Move best = search_iterative_run(&board, 4, recording_reporter, false);
    ASSERT_EQ(recorded.iterations.size(), 4u);
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(recorded.iterations[d - 1].depth, d);
    EXPECT_EQ(recorded.iterations.back().move, best);
    EXPECT_EQ(recorded.current_moves, 0) << "short iterations announce no moves";
    EXPECT_EQ(recorded.best_moves, 1);
    EXPECT_EQ(recorded.best, best);
    EXPECT_FALSE(recorded.running_at_answer);
    EXPECT_FALSE(recorded.stop_at_answer);

    // The printing reporter shows the same iterations, and the ponder move.
    const std::vector<IterationReport> quiet = recorded.iterations;
    const Move ponder = recorded.ponder;
    // The node counts compared below match only if the second search cannot profit from table
    // entries of the first.
    state_guard_reset();
    const Searched printed = search(MIDDLE_GAME_FEN, 4);
    ASSERT_EQ(printed.lines.size(), 5u);
    for (size_t i = 0; i < quiet.size(); ++i) {
        const Report r = parse(printed.lines[i]);
        EXPECT_EQ(r.depth, quiet[i].depth) << printed.lines[i];
        EXPECT_EQ(r.score, quiet[i].score) << printed.lines[i];
        EXPECT_EQ(r.nodes, quiet[i].nodes) << printed.lines[i];
        char move[MOVE_TEXT_SIZE];
        parsing_move_to_text(quiet[i].move, move);
        EXPECT_EQ(r.pv.substr(0, 4), move) << printed.lines[i];
    }
    char best_text[MOVE_TEXT_SIZE], ponder_text[MOVE_TEXT_SIZE];
    parsing_move_to_text(best, best_text);
    parsing_move_to_text(ponder, ponder_text);
    EXPECT_EQ(printed.lines.back(), std::string("bestmove ") + best_text + " ponder " + ponder_text);
}

TEST_F(IterativeTest, VerboseSearchesReportThroughTheInstalledPrintingReporter) {
    // Restores the front end's printer however the test ends.
    struct Installed {
        explicit Installed(const SearchReporter& reporter) { search_set_printing_reporter(reporter); }
        ~Installed() { search_set_printing_reporter(uci_printing_reporter); }
    };
    const Board board = parsing_from_fen(MIDDLE_GAME_FEN);
    recorded = Recorded{};
    std::string printed;
    {
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and the search would run with the normal printer again.
        const Installed recording(recording_reporter);
        printed = captured([&] { search_iterative(&board, 2, true); });
    }
    EXPECT_EQ(printed, "");
    EXPECT_EQ(recorded.iterations.size(), 2u);
    EXPECT_EQ(recorded.best_moves, 1);

    // Drops the counts of the verbose run, which would otherwise hide that the quiet one adds
    // nothing.
    recorded = Recorded{};
    {
        const Installed recording(recording_reporter);
        printed = captured([&] { search_iterative(&board, 2, false); });
    }
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(recorded.iterations.empty()) << "a quiet search reports to nobody";
    EXPECT_EQ(recorded.best_moves, 0);
}
