#pragma once
#include <cstdint>

void testsuite_search(int set);
void test_search(const char* label, const char* expected_move, const char* fen, uint8_t depth);
