#pragma once
// Static evaluation: tapered middle-game / end-game score in centipawns.
#include <atomic>
#include <cstdint>

#include "board/board.h"

// Contempt for draws, -250 .. 250; read by the node search's draw score.
extern std::atomic<int16_t> configured_contempt;

// Score from the side to move's point of view. Derived knowledge must be current.
int16_t eval_evaluate(const Board* board);
// Material term from White's point of view, corrected for drawish material pairs.
int16_t adjust_for_drawish_endgames(int16_t white_material, int16_t black_material, int16_t difference);
// Range-checked setter for the Contempt option (fatal outside -250 .. 250).
void eval_set_contempt_factor(int64_t factor);
