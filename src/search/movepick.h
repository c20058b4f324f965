#pragma once
// Move ordering: static ordering scores written into the list entries, and
// lazy selection of the best remaining entry.
#include <cstdint>

#include "board/board.h"

extern uint16_t movepick_killer1[256];
extern uint16_t movepick_killer2[256];

// Forgets every killer.
void movepick_clear_killers();

// Fills the ordering score of the first count entries; c is the side to move.
template <color c>
void movepick_annotate_list(const Board* board, MoveListEntry* list, uint8_t count, uint16_t tt_move);

// Selects the best-scored entry among positions j .. count - 1 (earliest on
// ties), moves the entry at j into its place and returns the winner whole.
inline MoveListEntry movepick_pick(MoveListEntry* list, int j, int count) {
    int best = j;
    int16_t best_score = entry_score(list[j]);
    for (int i = j + 1; i < count; ++i) {
        const int16_t s = entry_score(list[i]);
        if (s > best_score) {
            best_score = s;
            best = i;
        }
    }
    const MoveListEntry winner = list[best];
    list[best] = list[j];
    return winner;
}

// Killer update after a cut-off by a move that was not searched first.
inline void movepick_update_killers(uint8_t history_index, uint16_t move) {
    if (movepick_killer1[history_index] != move) {
        movepick_killer2[history_index] = movepick_killer1[history_index];
        movepick_killer1[history_index] = move;
    }
}
