#pragma once
#include "board/board.h"

// Recomputes occupancy, attack maps, threat maps and attack records of both
// colours from the piece placement alone.
void derived_knowledge_compute(Board* board);
