#pragma once
// Leaf counts of the legal move tree.
#include <cstdint>

#include "board/board.h"

inline constexpr int PERFT_MAX_DEPTH = 64;

// Counts the leaves at depth on a copy of board; with breakdown prints a
// line per root move, the total and the speed.
uint64_t perft(const Board* board, int depth, bool breakdown);

// Counting walk for colour c to move; leaves the board as it found it.
template <bool unused, color c>
uint64_t perft_templ(Board* board, int depth);

// Plain count for the side to move, on a copy.
uint64_t perft_count(const Board* board, int depth);
