/*
 * Counts the leaves of the legal move tree by making and taking back moves on one working copy of
 * the board. perft_templ recurses, swapping the colour parameter at each ply; perft adds the
 * optional per-move listing and timing around it.
 */
#include "moves/perft.h"

#include <cstdio>

#include "board/wall_clock.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"

template <bool unused, color c>
uint64_t perft_templ(Board* board, int depth) {
    if (depth == 0) return 1;
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int n = movegen_generate<c, true>(board, list);
    // Bulk counting: the last ply is the size of the list.
    if (depth == 1) return static_cast<uint64_t>(n);
    uint64_t count = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = entry_move(list[i]);
        // After the move the other side is to move, so the takeback is instantiated for that
        // colour. It must restore the board before the next entry is played.
        makemove_make<c>(board, m);
        count += perft_templ<unused, color(1 - c)>(board, depth - 1);
        makemove_takeback<color(1 - c)>(board, m);
    }
    return count;
}
// The template body is visible only here, so other files link against these two instantiations.
template uint64_t perft_templ<false, white>(Board*, int);
template uint64_t perft_templ<false, black>(Board*, int);

uint64_t perft_count(const Board* board, int depth) {
    Board copy = *board;
    return copy.side_to_move == white ? perft_templ<false, white>(&copy, depth)
                                      : perft_templ<false, black>(&copy, depth);
}

namespace {
template <color c>
uint64_t perft_breakdown(Board* board, int depth) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int n = movegen_generate<c, true>(board, list);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = entry_move(list[i]);
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(m, text);
        std::printf("%s", text);
        makemove_make<c>(board, m);
        // At depth 1 this returns 1 per move, so the start position lists 20 moves with one leaf
        // each.
        const uint64_t count = perft_templ<false, color(1 - c)>(board, depth - 1);
        makemove_takeback<color(1 - c)>(board, m);
        std::printf(" = %llu\n", static_cast<unsigned long long>(count));
        total += count;
    }
    return total;
}
}  // namespace

uint64_t perft(const Board* board, int depth, bool breakdown) {
    const long long t0 = wall_clock_ms();
    Board copy = *board;
    if (!breakdown) return perft_count(&copy, depth);
    uint64_t total = 1;
    if (depth >= 1)
        total = copy.side_to_move == white ? perft_breakdown<white>(&copy, depth)
                                           : perft_breakdown<black>(&copy, depth);
    const long long elapsed = wall_clock_ms() - t0;
    std::printf("total = %llu", static_cast<unsigned long long>(total));
    // Guards the division when under a millisecond was measured; 200000 leaves in 50 ms give
    // 4000000 per second.
    if (elapsed > 0)
        std::printf(" (time = %.3fs mps = %llu)", elapsed / 1000.0,
                    static_cast<unsigned long long>(total * 1000 / static_cast<uint64_t>(elapsed)));
    std::printf("\n");
    return total;
}
