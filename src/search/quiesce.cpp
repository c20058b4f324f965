#include "search/quiesce.h"

#include "board/score16.h"
#include "eval/evaluate.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "search/movepick.h"
#include "search/search_rules.h"
#include "search/search_state.h"

namespace {
// Ordering scores below this are captures that probably lose material (the
// mover lands on a square a cheaper piece attacks) or quiet under-promotions:
// the list is sorted, so everything after the first such move is skipped.
constexpr int16_t QUIESCE_MIN_ORDERING = 450;
}  // namespace

template <color c>
int16_t quiesce(Board* board, uint8_t depth, int16_t alpha, int16_t beta) {
    constexpr color them = color(1 - c);
    node_count.fetch_add(1, std::memory_order_relaxed);

    const bool in_check = board_in_check<c>(board);
    uint8_t node_depth = depth;
    if (in_check) {
        // Evasions keep the capture budget, so mutual checks could go on
        // without end: past the ply bound the position is taken as it stands.
        const uint8_t ply = static_cast<uint8_t>(board->history_index - search_root_history_index);
        if (ply >= SEARCH_MAX_PLY) return eval_evaluate(board);
        node_depth = static_cast<uint8_t>(depth + 1);
    } else {
        const int16_t stand_pat = eval_evaluate(board);
        if (depth == 0) return stand_pat;
        if (stand_pat >= beta) return beta;
        if (stand_pat > alpha) alpha = stand_pat;
    }

    MoveListEntry list[MOVE_LIST_CAPACITY];
    const uint8_t count = movegen_generate<c, false>(board, list);
    if (count == 0) return in_check ? MATED_SCORE : alpha;
    movepick_annotate_list<c>(board, list, count, 0);

    int16_t best = alpha;
    for (int j = 0; j < count; ++j) {
        const MoveListEntry entry = movepick_pick(list, j, count);
        if (!in_check && entry_score(entry) < QUIESCE_MIN_ORDERING) break;
        const Move move = entry_move(entry);
        makemove_make<c>(board, move);
        const int16_t score = neg(quiesce<them>(board, static_cast<uint8_t>(node_depth - 1), neg(beta), neg(best)));
        makemove_takeback<them>(board, move);
        if (score >= beta) return beta;
        if (score > best) best = score;
    }
    return best;
}

template int16_t quiesce<white>(Board*, uint8_t, int16_t, int16_t);
template int16_t quiesce<black>(Board*, uint8_t, int16_t, int16_t);
