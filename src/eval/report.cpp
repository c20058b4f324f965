/*
 * Prints the static evaluation as a table, one row per term, to show where the score comes from.
 * eval_evaluate_debug computes the terms with the same routine as eval_evaluate, feeds them into
 * rows looked up by topic, then prints and totals them. Adding and printing share the row count in
 * length, so eval_report_prepare must run first and the total row must be appended last.
 */
#include "eval/report.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "board/score16.h"
#include "eval/eval_terms.h"
#include "eval/report_table.h"

namespace eval_report {
int length = 0;
}  // namespace eval_report

using eval_report::length;

namespace {

constexpr const char* RULE = "|----------------+-------------------+-------------------+--------------------|\n";

// Takes the diffs as arguments because a row's own diff cells may still hold the unset mark.
void print_row(const ReportRow& r, int16_t diff_mg, int16_t diff_eg) {
    std::printf("|%-16s|%8d / %8d|%8d / %8d|%8d / %8d |\n", r.topic, r.white_mg, r.white_eg, r.black_mg, r.black_eg,
                diff_mg, diff_eg);
}

// The first value replaces the mark instead of being added to -32768; later ones accumulate.
inline int16_t add_diff(int16_t cell, int16_t value) { return cell == REPORT_DIFF_UNSET ? value : i16(cell + value); }
}  // namespace

void eval_report_prepare(ReportRow* rows) {
    for (int i = 0; i < REPORT_MAX_ROWS; ++i) rows[i] = {nullptr, 0, 0, REPORT_DIFF_UNSET, 0, 0, REPORT_DIFF_UNSET};
    length = 0;
}

ReportRow* eval_report_row(ReportRow* rows, const char* topic) {
    for (int i = 0; i < length; ++i)
        if (std::strcmp(rows[i].topic, topic) == 0) return &rows[i];
    // The report uses a fixed handful of topics, far fewer than the table holds.
    if (length == REPORT_MAX_ROWS) return &rows[REPORT_MAX_ROWS - 1];
    // Only the pointer is kept, so the topic text must outlive the rows; string literals do.
    rows[length].topic = topic;
    return &rows[length++];
}

void eval_report_add(ReportRow* rows, const char* topic, int16_t white_mg, int16_t black_mg, int16_t white_eg,
                     int16_t black_eg) {
    ReportRow* r = eval_report_row(rows, topic);
    r->white_mg = i16(r->white_mg + white_mg);
    r->black_mg = i16(r->black_mg + black_mg);
    r->white_eg = i16(r->white_eg + white_eg);
    r->black_eg = i16(r->black_eg + black_eg);
}

void eval_report_add_diff(ReportRow* rows, const char* topic, int16_t diff_mg, int16_t diff_eg) {
    ReportRow* r = eval_report_row(rows, topic);
    r->diff_mg = add_diff(r->diff_mg, diff_mg);
    r->diff_eg = add_diff(r->diff_eg, diff_eg);
}

void eval_report_print(ReportRow* rows) {
    std::printf("|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n");
    std::printf("%s", RULE);
    if (length == 0) return;
    // The last row is the accumulator and changes in place, so printing the same rows again would
    // count everything twice.
    ReportRow& sum = rows[length - 1];
    for (int i = 0; i < length - 1; ++i) {
        const ReportRow& r = rows[i];
        // With no diff set, king shields of 10 and -30 show a middle-game diff of 40.
        const int16_t dmg = r.diff_mg == REPORT_DIFF_UNSET ? i16(r.white_mg - r.black_mg) : r.diff_mg;
        const int16_t deg = r.diff_eg == REPORT_DIFF_UNSET ? i16(r.white_eg - r.black_eg) : r.diff_eg;
        print_row(r, dmg, deg);
        sum.white_mg = i16(sum.white_mg + r.white_mg);
        sum.white_eg = i16(sum.white_eg + r.white_eg);
        sum.black_mg = i16(sum.black_mg + r.black_mg);
        sum.black_eg = i16(sum.black_eg + r.black_eg);
        // Diffs are summed on their own: counted terms keep plain pawn counts in the colour cells,
        // so total white less total black need not equal the total diff.
        sum.diff_mg = i16(sum.diff_mg + dmg);
        sum.diff_eg = i16(sum.diff_eg + deg);
    }
    std::printf("%s", RULE);
    print_row(sum, sum.diff_mg, sum.diff_eg);
}

namespace {
// The diff cells of a counted term: White's count less Black's, weighed.
void add_counted_diff(ReportRow* rows, const char* topic, TermWeight weight, int count_difference) {
    eval_report_add_diff(rows, topic, i16(weight.mg * count_difference), i16(weight.eg * count_difference));
}

// A pair term's row: each colour that has the pair gets the weight.
void add_pair(ReportRow* rows, const char* topic, TermWeight weight, bool white_has, bool black_has) {
    eval_report_add(rows, topic, white_has ? weight.mg : 0, black_has ? weight.mg : 0, white_has ? weight.eg : 0,
                    black_has ? weight.eg : 0);
}
}  // namespace

void eval_evaluate_debug(const Board* board) {
    EvalTerms t;
    eval_compute_terms(board, &t);
    const EvalSideTerms& w = t.side[white];
    const EvalSideTerms& b = t.side[black];

    auto rows = std::make_unique<ReportRow[]>(REPORT_MAX_ROWS);
    ReportRow* r = rows.get();
    eval_report_prepare(r);
    // This row's diff is the plain difference, while t.mg and t.eg hold the drawish correction: a
    // lone knight against a bare king shows 318 here but counts as 20 there.
    eval_report_add(r, "material", w.material, b.material, w.material, b.material);
    eval_report_add(r, "psqt", w.psqt_mg, b.psqt_mg, w.psqt_eg, b.psqt_eg);
    eval_report_add(r, "activity", w.activity, b.activity, w.activity, b.activity);
    const int16_t activity = eval_activity_difference(w, b);
    eval_report_add_diff(r, "activity", activity, activity);
    if (t.king_safety) {
        eval_report_add(r, "king shield", w.king_shield, b.king_shield, 0, 0);
        // Negated because the evaluation subtracts the threat; the end-game cells stay 0 since
        // king terms enter only the middle-game score.
        eval_report_add(r, "king threats", i16(-w.king_threat), i16(-b.king_threat), 0, 0);
        eval_report_add(r, "king open", w.king_open, b.king_open, 0, 0);
    }
    eval_report_add(r, "passers", w.passers_mg, b.passers_mg, w.passers_eg, b.passers_eg);
    eval_report_add(r, "protected", w.protected_pawns, b.protected_pawns, w.protected_pawns, b.protected_pawns);
    add_counted_diff(r, "protected", PROTECTED_PAWN_WEIGHT, w.protected_pawns - b.protected_pawns);
    eval_report_add(r, "isolated", w.isolated_pawns, b.isolated_pawns, w.isolated_pawns, b.isolated_pawns);
    add_counted_diff(r, "isolated", ISOLATED_PAWN_WEIGHT, w.isolated_pawns - b.isolated_pawns);
    eval_report_add(r, "doubled", w.doubled_pawns, b.doubled_pawns, w.doubled_pawns, b.doubled_pawns);
    add_counted_diff(r, "doubled", DOUBLED_PAWN_WEIGHT, w.doubled_pawns - b.doubled_pawns);
    add_pair(r, "bishop pair", BISHOP_PAIR_WEIGHT, w.bishop_pair, b.bishop_pair);
    add_pair(r, "rook pair", ROOK_PAIR_WEIGHT, w.rook_pair, b.rook_pair);
    // Appends the total row and turns its diffs from unset into 0, so that printing can add to
    // them.
    eval_report_add_diff(r, "total", 0, 0);

    eval_report_print(r);
    rows.reset();
    length = 0;

    std::printf("\ngame phase = %d/%d", t.phase, EVAL_PHASE_FULL);
    // Stays in White's view, without the sign change eval_evaluate makes when Black is to move.
    std::printf("\nstatic cp eval white = %d\n", eval_blend(t.mg, t.eg, t.phase));
}
