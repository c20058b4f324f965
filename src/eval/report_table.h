#pragma once
// The row table behind the evaluation report: rows found by topic and
// appended in order of first use.
#include <cstdint>

struct ReportRow {
    const char* topic;  // nullptr while the row is unused
    int16_t white_mg;
    int16_t black_mg;
    int16_t diff_mg;  // REPORT_DIFF_UNSET until a diff is added: printed as white - black
    int16_t white_eg;
    int16_t black_eg;
    int16_t diff_eg;
};

inline constexpr int REPORT_MAX_ROWS = 64;
inline constexpr int16_t REPORT_DIFF_UNSET = -32768;

// Rows in use while a report runs; 0 between reports.
namespace eval_report {
extern int length;
}  // namespace eval_report

// Clears every row: no topic, zero cells, both diffs unset. Resets length.
void eval_report_prepare(ReportRow* rows);
// The row with this topic, appended at the end when the topic is new.
ReportRow* eval_report_row(ReportRow* rows, const char* topic);
// Adds to the white and black cells of the topic's row.
void eval_report_add(ReportRow* rows, const char* topic, int16_t white_mg, int16_t black_mg, int16_t white_eg,
                     int16_t black_eg);
// Adds to the diff cells of the topic's row; an unset diff is replaced.
void eval_report_add_diff(ReportRow* rows, const char* topic, int16_t diff_mg, int16_t diff_eg);
// Prints the header, every row but the last, the rule and the last row, which
// must be the "total" row and receives the sum of every printed value.
void eval_report_print(ReportRow* rows);
