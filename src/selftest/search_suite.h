#pragma once
// The search suites ("test s<set>", and "bench"): positions with the move a
// search of a fixed depth must find.
#include <cstdint>

// Resets the counters and any stale stop request, searches every position of
// set 1 to 4 (no other set has any) without clearing the table or the killers
// between them, then prints the time and "SEARCH TESTS <found>/<total> ".
void testsuite_search(int set);
// Prints the board, searches it to depth with the reports printed and counts
// the result; a different move prints a "SEARCH FAIL" line with both codes.
void test_search(const char* label, const char* expected_move, const char* fen, uint8_t depth);
