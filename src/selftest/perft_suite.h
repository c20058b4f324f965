#pragma once
void testsuite_perft();
void test_perft(const char* fen, const char* label, ...);
