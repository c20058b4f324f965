#pragma once
// The perft suite ("test p"): move-generation counts of fixed positions.

// Resets the counters, runs every position of the suite and prints the
// total time and the verdict ("all test ok n/n" or "some tests failed").
void testsuite_perft();
// Counts the leaves of fen at depth 1, 2, ... against the expected counts
// (ints, ended by 0), printing and counting one line per depth.
void test_perft(const char* fen, const char* label, ...);
