#pragma once
#include "board/board.h"

// Prints the evaluation term by term with the phase and the blended score
// from White's point of view.
void eval_evaluate_debug(const Board* board);
