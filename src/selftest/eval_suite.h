#pragma once
#include <cstdint>

extern int32_t eval_total_distance;
void testuite_eval();
void test_eval(const char* label, const char* fen, int16_t lower, int16_t upper);
