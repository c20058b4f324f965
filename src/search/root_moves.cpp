#include "search/root_moves.h"

bool search_root_listed(const RootMoves& root, Move move) {
    for (int i = 0; i < root.count; ++i)
        if (root.moves[i] == move) return true;
    return false;
}

uint8_t search_restrict_root(const RootMoves& root, MoveListEntry* list, uint8_t count) {
    if (root.count == 0) return count;
    // Only listed moves are written, each at or before its own place, so a
    // list that keeps none is left as it was.
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (search_root_listed(root, entry_move(list[i]))) list[kept++] = list[i];
    return kept == 0 ? count : kept;
}
