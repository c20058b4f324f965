#pragma once
// Static evaluation: tapered middle-game / end-game score in centipawns.
#include <atomic>
#include <cstdint>

#include "board/board.h"

// The Contempt option in centipawns: its value at load, and the limit of its
// size either way that eval_set_contempt_factor accepts.
inline constexpr int16_t DEFAULT_CONTEMPT = 0;
inline constexpr int16_t CONTEMPT_LIMIT = 250;

// Contempt for draws, -CONTEMPT_LIMIT .. CONTEMPT_LIMIT; read by the node
// search's draw score.
extern std::atomic<int16_t> configured_contempt;

// Score from the side to move's point of view. Derived knowledge must be current.
int16_t eval_evaluate(const Board* board);
// Material term from White's point of view, corrected for drawish material pairs.
int16_t adjust_for_drawish_endgames(int16_t white_material, int16_t black_material, int16_t difference);
// Range-checked setter for the Contempt option (fatal outside
// -CONTEMPT_LIMIT .. CONTEMPT_LIMIT).
void eval_set_contempt_factor(int64_t factor);
