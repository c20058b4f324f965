#pragma once
// The root moves a search may play: every legal move, or the ones the
// interface listed ("go searchmoves").
#include <cstdint>

#include "board/types.h"

struct RootMoves {
    uint8_t count = 0;  // 0: every legal move; else the legal moves listed, each once
    Move moves[MOVE_LIST_CAPACITY] = {};
};

inline constexpr RootMoves ALL_ROOT_MOVES{};

// True when root lists move (never for the list of every move).
bool search_root_listed(const RootMoves& root, Move move);

// Keeps, in their order, those of the count legal root moves in list that
// root allows, and returns how many are left. A list that keeps none stays
// whole: the search then has all moves rather than none.
uint8_t search_restrict_root(const RootMoves& root, MoveListEntry* list, uint8_t count);
