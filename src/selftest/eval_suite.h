#pragma once
// The evaluation suite ("test e"): positions with the score range each
// should get.
#include <cstdint>

// Sum over the evaluated positions of the distance from the score to the
// middle of its range; reset by testuite_eval.
extern int32_t eval_total_distance;
// Resets the counters, evaluates every position of the suite and prints the
// summary "EVAL TESTS <passed>/<total> (total dist = <distance>) ".
void testuite_eval();
// Evaluates one position, prints its block (label, FEN written back, score
// and range, a FAIL line when outside) and counts it.
void test_eval(const char* label, const char* fen, int16_t lower, int16_t upper);
