#include "time_management/immediate.h"

#include "moves/movegen.h"

uint16_t get_only_legal_move(const Board* board) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    // The full generation, as a search node sees it: the four promotions of
    // one pawn are four moves.
    const uint8_t count = movegen_generate_legal(board, list);
    return count == 1 ? entry_move(list[0]) : 0;
}

uint16_t get_only_root_move(const Board* board, const RootMoves& root) {
    if (root.count == 0) return get_only_legal_move(board);
    return root.count == 1 ? root.moves[0] : 0;
}
