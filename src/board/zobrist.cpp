/*
 * Fills one shared table with pseudo-random keys and hashes a position by exclusive-oring the keys
 * of its pieces, castling rights, en-passant square and side to move. zobrist_init must run first,
 * because with the zeroed table every position hashes to 0.
 */
#include "board/zobrist.h"

#include <initializer_list>
#include <limits>
#include <random>

#include "board/board.h"

namespace zobrist {
uint64_t hashes[ZOBRIST_KEY_COUNT];
}  // namespace zobrist

using zobrist::hashes;

void zobrist_init() {
    for (uint64_t& h : hashes) h = 0;
    // The draws below must keep their order, since each key depends on how many were drawn before
    // it.
    std::mt19937_64 engine(739273347075ull);
    // Over the full range each draw is exactly one engine output.
    std::uniform_int_distribution<uint64_t> draw(0, std::numeric_limits<uint64_t>::max());
    for (int i = 0; i < 768; ++i) hashes[i] = draw(engine);
    for (int sq : {0, 7, 56, 63}) hashes[768 + sq] = draw(engine);
    for (int sq = 16; sq < 24; ++sq) hashes[768 + sq] = draw(engine);
    for (int sq = 40; sq < 48; ++sq) hashes[768 + sq] = draw(engine);
    // Slot 817 is 768 + 49, the square b7, which neither a castling rook nor an en-passant square
    // uses.
    hashes[ZOBRIST_BLACK_TO_MOVE] = draw(engine);
}

uint64_t zobrist_full_hash(const Board* board) {
    uint64_t h = 0;
    for (int t = king; t <= pawn; ++t)
        for (int c = white; c <= black; ++c) {
            bitboard b = board->sides[c].pieces[t];
            while (b) h ^= zobrist_piece(c, t, bb_pop_lsb(b));
        }
    if (board->side_to_move == black) h ^= hashes[ZOBRIST_BLACK_TO_MOVE];
    const HistoryEntry& e = board_current(board);
    for (int sq : {7, 0, 63, 56})
        if (e.castling & square_bb(sq)) h ^= zobrist_square(sq);
    if (e.en_passant) h ^= zobrist_square(bb_lsb(e.en_passant));
    return h;
}
