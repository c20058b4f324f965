/*
 * Checks the printed evaluation report in three ways: exact text for two known positions, selected
 * rows for special cases, and agreement with the evaluation proper on many boards. report_of()
 * captures what the debug evaluation prints, and summarise() turns that text back into numbers for
 * expect_report_agrees(). The row table is also driven directly, to fix its order and its handling
 * of differences. Its row count is a global outside the table, so it has to be back at zero once a
 * report is done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/eval_terms.h"
#include "eval/evaluate.h"
#include "eval/report.h"
#include "eval/report_table.h"
#include "moves/makemove.h"
#include "moves/movegen.h"

#include "captured_output.h"
#include "random_games.h"

namespace {

using EvalReportTest = ::testing::Test;

// The report goes to standard output and is not returned, so the call runs inside captured(),
// which hands back the text.
std::string report_of(const Board& b) {
    return captured([&] { eval_evaluate_debug(&b); });
}

std::string report_of(const char* fen) { return report_of(parsing_from_fen(fen)); }

// The six numbers of the "total" row and the score of the last line.
struct ReportSummary {
    // In printed order: White mg and eg, Black mg and eg, then the differences mg and eg. The
    // agreement check therefore reads cells 4 and 5.
    int cells[6] = {};
    int score = 0;
    // Tells real zeros from the defaults above: it is set only when both lines were found and
    // fully parsed, so check it before using the numbers.
    bool complete = false;
};

ReportSummary summarise(const std::string& report) {
    ReportSummary s;
    bool total = false, score = false;
    for (const std::string& line : lines_of(report)) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        if (line.rfind("|total", 0) == 0) {
            // A blank in the format matches any run of white space and %d skips leading blanks, so
            // the column padding does not matter. A result of 6 means that every cell was
            // converted; a row cut short leaves total false.
            total = std::sscanf(line.c_str(), "|total |%d / %d|%d / %d|%d / %d |", &s.cells[0], &s.cells[1],
                                &s.cells[2], &s.cells[3], &s.cells[4], &s.cells[5]) == 6;
        }
        if (line.rfind("static cp eval white = ", 0) == 0)
            score = std::sscanf(line.c_str(), "static cp eval white = %d", &s.score) == 1;
    }
    s.complete = total && score;
    return s;
}

// The difference column is not always White minus Black: activity shows 31, half of 63 rounded
// down, and the total sums the column, 318 + 4 + 31 = 353, where 355 - (-30) would be 385. The
// score replaces 318 by 20, giving 55 and 51, and (55 * 1 + 51 * 23) / 24 = 51. With a game phase
// of 1 there are no king rows.
const char* const KING_AND_KNIGHT_REPORT =
    "|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n"
    "|----------------+-------------------+-------------------+--------------------|\n"
    "|material        |     318 /      318|       0 /        0|     318 /      318 |\n"
    "|psqt            |     -26 /       10|     -30 /       10|       4 /        0 |\n"
    "|activity        |      63 /       63|       0 /        0|      31 /       31 |\n"
    "|passers         |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|protected       |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|isolated        |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|doubled         |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|bishop pair     |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|rook pair       |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|----------------+-------------------+-------------------+--------------------|\n"
    "|total           |     355 /      391|     -30 /       10|     353 /      349 |\n"
    "\n"
    "game phase = 1/24\n"
    "static cp eval white = 51\n";

// Material 3966 a side; psqt mg -56 (pawns 10, pieces -66), eg 136; activity
// 21 per knight, nothing else can move; shelter 4 (three pawns and Bf1) gives
// 15 and a threat of -9 / 2 = -4, printed negated.
const char* const START_REPORT =
    "|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n"
    "|----------------+-------------------+-------------------+--------------------|\n"
    "|material        |    3966 /     3966|    3966 /     3966|       0 /        0 |\n"
    "|psqt            |     -56 /      136|     -56 /      136|       0 /        0 |\n"
    "|activity        |      42 /       42|      42 /       42|       0 /        0 |\n"
    "|king shield     |      15 /        0|      15 /        0|       0 /        0 |\n"
    "|king threats    |       4 /        0|       4 /        0|       0 /        0 |\n"
    "|king open       |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|passers         |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|protected       |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|isolated        |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|doubled         |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|bishop pair     |      20 /       40|      20 /       40|       0 /        0 |\n"
    "|rook pair       |       0 /      -20|       0 /      -20|       0 /        0 |\n"
    "|----------------+-------------------+-------------------+--------------------|\n"
    "|total           |    3991 /     4164|    3991 /     4164|       0 /        0 |\n"
    "\n"
    "game phase = 24/24\n"
    "static cp eval white = 0\n";

TEST_F(EvalReportTest, KingAndKnightPrintsPlainMaterialButCorrectedScore) {
    // The material row shows 318, the score uses the corrected 20: with 318
    // the blend would give (651 + 647 * 23) / 24 = 647.
    EXPECT_EQ(report_of("8/8/5K2/1N6/8/5k2/8/8 w - - 0 1"), KING_AND_KNIGHT_REPORT);
    // With Black to move the text must stay the same, because the score is printed from White's
    // side and not from the mover's.
    EXPECT_EQ(report_of("8/8/5K2/1N6/8/5k2/8/8 b - - 0 1"), KING_AND_KNIGHT_REPORT);
    // Printing a report must leave no rows counted, or the next one would start with stale rows.
    EXPECT_EQ(eval_report::length, 0);
}

TEST_F(EvalReportTest, StartPosition) {
    // The totals can be checked by hand: mg 3966 - 56 + 42 + 15 + 4 + 20 = 3991, and eg 3966 + 136
    // + 42 + 40 - 20 = 4164. Both sides are equal, so every difference is 0.
    EXPECT_EQ(report_of(START_FEN), START_REPORT);
    EXPECT_EQ(report_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), START_REPORT);
}

TEST_F(EvalReportTest, KingRowsOnlyWhenBothPhasesReachFour) {
    // Rook and bishop: phase 3.
    const std::string low = report_of("3q2k1/5ppp/8/8/8/8/5PPP/2BR2K1 w - - 0 1");
    // The short prefix covers all three king rows at once, so none of them may appear.
    EXPECT_EQ(low.find("|king"), std::string::npos) << low;
    // The knight on e1 lifts White's phase from 3 to 4. Black's pieces are the same as before, so
    // White's phase alone makes the rows appear.
    const std::string both = report_of("3q2k1/5ppp/8/8/8/8/5PPP/2BRN1K1 w - - 0 1");
    EXPECT_NE(both.find("|king shield     |"), std::string::npos) << both;
    EXPECT_NE(both.find("|king threats    |"), std::string::npos) << both;
    EXPECT_NE(both.find("|king open       |"), std::string::npos) << both;
}

TEST_F(EvalReportTest, BlackCellsAreFromBlacksSide) {
    // Black's king on g8 has no shelter: -60 in Black's column, not +60.
    const std::string r = report_of("3q2k1/8/8/8/8/8/5PPP/3Q2K1 w - - 0 1");
    // The difference is White minus Black, 10 - (-60) = 70. A Black cell already turned to White's
    // side would break that subtraction.
    EXPECT_NE(r.find("|king shield     |      10 /        0|     -60 /        0|      70 /        0 |"),
              std::string::npos)
        << r;
    // Three bishops earn the pair once.
    const std::string b = report_of("7k/8/8/8/8/8/8/KBBB4 w - - 0 1");
    EXPECT_NE(b.find("|bishop pair     |      20 /       40|       0 /        0|      20 /       40 |"),
              std::string::npos)
        << b;
}

TEST_F(EvalReportTest, RowTableKeepsFirstUseOrderAndMarksUnsetDiffs) {
    // The report functions receive a bare pointer without a size, so the caller provides room for
    // the maximum number of rows.
    std::vector<ReportRow> rows(REPORT_MAX_ROWS);
    eval_report_prepare(rows.data());
    // The numbers go in as White mg, Black mg, White eg, Black eg, which is not the printed order:
    // 5, 2, 7, 1 prints as 5 / 7 for White and 2 / 1 for Black.
    eval_report_add(rows.data(), "beta", 5, 2, 7, 1);
    eval_report_add(rows.data(), "alpha", 1, 1, 1, 1);
    eval_report_add(rows.data(), "beta", 1, 0, 0, 0);  // found again: added in place
    eval_report_add_diff(rows.data(), "alpha", -3, 4);
    eval_report_add_diff(rows.data(), "alpha", 1, 0);
    // The total row is added last and gets its sums when printed. Its differences add up the
    // column, 4 - 2 = 2 and 6 + 4 = 10, and are not taken from its own cells, where 7 - 3 would
    // give 4.
    eval_report_add_diff(rows.data(), "total", 0, 0);
    EXPECT_EQ(eval_report::length, 3);
    // No difference was given for beta, so the marker stays and printing works it out from the
    // cells: 6 - 2 = 4 and 7 - 1 = 6.
    EXPECT_EQ(rows[0].diff_mg, REPORT_DIFF_UNSET);
    EXPECT_EQ(rows[1].diff_mg, -2);  // the marker is replaced, then added to

    const std::string out = captured([&] { eval_report_print(rows.data()); });
    EXPECT_EQ(out,
              "|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n"
              "|----------------+-------------------+-------------------+--------------------|\n"
              "|beta            |       6 /        7|       2 /        1|       4 /        6 |\n"
              "|alpha           |       1 /        1|       1 /        1|      -2 /        4 |\n"
              "|----------------+-------------------+-------------------+--------------------|\n"
              "|total           |       7 /        8|       3 /        2|       2 /       10 |\n");
    // The count would otherwise still describe the local vector, which is freed when the test
    // ends.
    eval_report::length = 0;
}

// The report's last line is the evaluation for White; its total diffs are
// the untapered totals with the plain material difference in place of the
// corrected one.
void expect_report_agrees(const Board& b) {
    // The FEN serves only to name the position in failure messages.
    char fen[FEN_BUFFER_SIZE];
    parsing_to_fen(&b, fen);
    const ReportSummary s = summarise(report_of(b));
    ASSERT_TRUE(s.complete) << fen;
    const int16_t e = eval_evaluate(&b);
    // eval_evaluate scores for the side to move and the report for White, so the sign turns when
    // Black is to move: -51 there must print as 51.
    ASSERT_EQ(s.score, b.side_to_move == black ? -e : e) << fen;
    EvalTerms t;
    eval_compute_terms(&b, &t);
    const int16_t wm = b.sides[white].material, bm = b.sides[black].material;
    const int16_t d = static_cast<int16_t>(wm - bm);
    // What the drawish rule changes in the material difference. For king and knight against king
    // it is 20 - 318 = -298, so an untapered mg of 55 becomes 55 + 298 = 353, the figure in the
    // report.
    const int correction = adjust_for_drawish_endgames(wm, bm, d) - d;
    ASSERT_EQ(s.cells[4], static_cast<int16_t>(t.mg - correction)) << fen;
    ASSERT_EQ(s.cells[5], static_cast<int16_t>(t.eg - correction)) << fen;
}

TEST_F(EvalReportTest, AgreesWithTheEvaluationAlongRandomGames) {
    const std::vector<Board> positions = random_game_positions(3, 24, 200);
    int drawish = 0;
    for (const Board& b : positions) {
        expect_report_agrees(b);
        // An ASSERT in the helper returns from the helper alone. Without this test, one fault
        // could be reported again for each of more than a thousand positions.
        if (HasFatalFailure()) return;
        const int16_t wm = b.sides[white].material, bm = b.sides[black].material;
        drawish += adjust_for_drawish_endgames(wm, bm, static_cast<int16_t>(wm - bm)) != wm - bm;
    }
    // Guards against an empty pass: with few positions the loop above would prove little.
    EXPECT_GT(positions.size(), 1000u);
    // Some games must reach the corrected material pairs for the exception to be exercised.
    EXPECT_GT(drawish, 0);
}

TEST_F(EvalReportTest, AgreesOnDrawishPairs) {
    for (const char* fen :
         {"8/8/5K2/1N6/8/5k2/8/8 w - - 0 1", "8/8/5K2/8/8/5k2/8/NN6 b - - 0 1", "8/8/1P3K2/8/8/1n3k2/8/8 w - - 0 1",
          "8/8/5k2/8/8/2P2K2/8/8 b - - 0 1", "8/8/3R1K2/8/8/1nr2k2/8/8 w - - 0 1"}) {
        // Unlike the random games, this loop goes on after a failure, so every pair that disagrees
        // is reported with its FEN.
        expect_report_agrees(parsing_from_fen(fen));
    }
}

}  // namespace
