#include "search/movepick.h"

#include <cstring>

#include "search/ordering_terms.h"

// Indexed by the Board's history_index, so a killer found at one point of a
// game is offered again to every later search passing the same ring index.
uint16_t movepick_killer1[256];
uint16_t movepick_killer2[256];

void movepick_clear_killers() {
    std::memset(movepick_killer1, 0, sizeof movepick_killer1);
    std::memset(movepick_killer2, 0, sizeof movepick_killer2);
}

namespace {
// Bonuses on top of the static guess: the table move first, then the
// killers, which land between the good captures and the quiet moves.
constexpr int TT_MOVE_BONUS = 2000;
constexpr int KILLER_BONUS = 400;
}  // namespace

template <color c>
void movepick_annotate_list(const Board* board, MoveListEntry* list, uint8_t count, uint16_t tt_move) {
    const OrderingPosition pos = movepick_ordering_position(board, c);
    const uint8_t h = board->history_index;
    const Move killer1 = movepick_killer1[h];
    const Move killer2 = movepick_killer2[h];

    for (int i = 0; i < count; ++i) {
        const Move m = entry_move(list[i]);
        int score = movepick_static_score(movepick_ordering_terms(pos, m));
        if (m == tt_move) {
            score += TT_MOVE_BONUS;
        } else if (m == killer1 || m == killer2) {
            score += KILLER_BONUS;
        }
        list[i] |= static_cast<MoveListEntry>(static_cast<uint16_t>(static_cast<int16_t>(score))) << 16;
    }
}

template void movepick_annotate_list<white>(const Board*, MoveListEntry*, uint8_t, uint16_t);
template void movepick_annotate_list<black>(const Board*, MoveListEntry*, uint8_t, uint16_t);
