#include "search/search_node.h"

#include "board/derived.h"
#include "board/score16.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "eval/piece_tables.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "search/movepick.h"
#include "search/quiesce.h"
#include "search/search_rules.h"
#include "search/search_state.h"
#include "search/transposition.h"

// History index of the root of the search running on this thread. The ply
// from the root is the ring distance history_index - root, which is exact
// as long as it stays below 256: the node search stops extending at
// SEARCH_MAX_PLY = 200 and hands over to the quiescence search, which stops
// following checks there too and otherwise ends within its capture budget,
// so no path comes near the 256 entries of the ring that take-back reads.
constinit thread_local uint8_t search_root_history_index = 0;

namespace {
constexpr uint8_t QUIESCE_START_DEPTH = 9;
// A check by a side with less than a queen's worth of material is not extended.
constexpr int16_t CHECK_EXTENSION_MATERIAL = 931;
// Below a rook's worth (bishop and two pawns is 500) zugzwang is too likely.
constexpr int16_t NULL_MOVE_MATERIAL = 501;
constexpr int16_t STATIC_CUT_MARGIN[3] = {0, 320, 510};  // [depth]

// Starts loading the table slot of the position after move, so the child's
// probe does not wait for memory while make and the checks run. The key is
// the usual one (castling-right and en-passant changes aside); a wrong guess
// only costs a useless load.
template <color c>
inline void prefetch_child(const Board* board, Move move) {
    constexpr color them = color(1 - c);
    const int from = move_from(move);
    const int to = move_to(move);
    const int piece = board->mailbox[from];
    const int promotion = move_promotion(move);
    const int victim = board->mailbox[to];
    const HistoryEntry& current = board->history[board->history_index];
    uint64_t key = current.hash ^ zobrist::hashes[ZOBRIST_BLACK_TO_MOVE] ^ zobrist_piece(c, piece, from) ^
                   zobrist_piece(c, promotion ? promotion : piece, to);
    if (victim != no_piece) key ^= zobrist_piece(them, victim, to);
    if (current.en_passant) key ^= zobrist_square(bb_lsb(current.en_passant));
    transpositions_prefetch(key);
}

// A draw is worth -contempt to the side the root search plays, scaled down
// as material comes off, and +contempt to its opponent.
template <color c>
inline int16_t draw_score(const Board* board) {
    const int w = configured_contempt.load(std::memory_order_relaxed) * board_phase(board) / EVAL_PHASE_FULL;
    return static_cast<int16_t>(c == board->root_side ? -w : w);
}

template <color c>
inline bool is_repetition(const Board* board) {
    const uint8_t index = board->history_index;
    const uint64_t hash = board->history[index].hash;
    for (int back = 2; back <= 14; back += 2) {
        if (board->history[static_cast<uint8_t>(index - back)].hash == hash) return true;
    }
    return false;
}
}  // namespace

template <color c>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta, bool null_allowed) {
    constexpr color them = color(1 - c);

    // Leaves, and nodes past the ply bound, go to the quiescence search.
    if (depth == 0) return quiesce<c>(board, QUIESCE_START_DEPTH, alpha, beta);
    if (static_cast<uint8_t>(board->history_index - search_root_history_index) >= SEARCH_MAX_PLY) {
        return quiesce<c>(board, QUIESCE_START_DEPTH, alpha, beta);
    }

    // Count the node; a leaf is counted by the quiescence search instead.
    node_count.fetch_add(1, std::memory_order_relaxed);

    // Draws: the fifty-move rule, and repetitions, where one earlier occurrence counts.
    const HistoryEntry& current = board->history[board->history_index];
    const uint64_t hash = current.hash;
    if (current.halfmove_clock >= 100) return draw_score<c>(board);
    if (current.halfmove_clock >= 4 && is_repetition<c>(board)) return draw_score<c>(board);

    // Transposition table: a hit gives the move to try first, and an entry searched at
    // least as deep ends the node when its bound decides the window.
    Move tt_move = 0;
    if (const TranspositionEntry* entry = transpositions_probe(hash)) {
        tt_move = entry->move;
        if (entry->depth >= depth) {
            const int16_t score = entry->score;
            switch (entry->bound) {
                case BOUND_EXACT:
                    if (score != SCORE_NONE) return score;
                    break;
                case BOUND_LOWER:
                    if (score >= beta && beta != SCORE_NONE) return beta;
                    break;
                case BOUND_UPPER:
                    if (score <= alpha && alpha != SCORE_NONE) return alpha;
                    break;
                default: break;
            }
        }
    }

    // Every legal move, and whether the side to move is in check.
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const uint8_t count = movegen_generate<c, true>(board, list);
    const bool in_check = board_in_check<c>(board);

    // One-reply extension: a forced reply costs no depth and is not stored.
    if (count == 1) {
        const Move move = entry_move(list[0]);
        prefetch_child<c>(board, move);
        makemove_make<c>(board, move);
        const int16_t score = neg(search_node<them>(board, depth, neg(beta), neg(alpha), null_allowed));
        makemove_takeback<them>(board, move);
        return score;
    }

    // Checkmate or stalemate. Mate scores grow with the remaining depth: quicker
    // mates are worth more.
    if (count == 0) return in_check ? static_cast<int16_t>(MATED_SCORE - depth) : draw_score<c>(board);

    if (in_check) {
        // Check extension, unless the checking side has less than a queen's worth left.
        if (board->sides[them].material >= CHECK_EXTENSION_MATERIAL) depth = static_cast<uint8_t>(depth + 1);
    } else if (depth <= 2) {
        // Static cut near the leaves: an evaluation a margin above beta ends the
        // node (not when beta is a mated score). No null move at these depths.
        if (beta > MATED_SCORE) {
            const int16_t margin_score = static_cast<int16_t>(eval_evaluate(board) - STATIC_CUT_MARGIN[depth]);
            if (margin_score > beta) return margin_score;
        }
    } else if (null_allowed && board->sides[c].material >= NULL_MOVE_MATERIAL) {
        // Null move: when passing still fails high, so does the node.
        if (null_search<c>(board, depth, beta) >= beta) return beta;
    }

    // Order the moves: the table move first, then the static guess and the killers.
    movepick_annotate_list<c>(board, list, count, tt_move);

    // The first move, with the full window.
    const MoveListEntry first = movepick_pick(list, 0, count);
    Move best_move = entry_move(first);
    if (depth > 1) prefetch_child<c>(board, best_move);
    makemove_make<c>(board, best_move);
    int16_t score = neg(search_node<them>(board, static_cast<uint8_t>(depth - 1), neg(beta), neg(alpha), false));
    makemove_takeback<them>(board, best_move);
    if (score >= beta) {
        transpositions_put(hash, depth, score, best_move, BOUND_LOWER);
        return score;
    }
    // Only the first move decides the bound: a later move that raises alpha
    // still leaves a correct upper bound.
    const uint8_t bound = score <= alpha ? BOUND_UPPER : BOUND_EXACT;
    if (score > alpha) alpha = score;

    // Later moves: a null-window search, reduced for late quiet moves, and a
    // full-window re-search when it beats alpha.
    for (int j = 1; j < count; ++j) {
        // Stop request: the flag is read only here, so a node that never gets
        // past its first move cannot be interrupted.
        if (async_is_stop_command_given.load(std::memory_order_relaxed)) return 0;

        // Pick the best-ordered move left and make it.
        const MoveListEntry entry = movepick_pick(list, j, count);
        const Move move = entry_move(entry);
        const int piece = board->mailbox[move_from(move)];
        if (depth > 1) prefetch_child<c>(board, move);
        makemove_make<c>(board, move);

        // Reduce a late, unpromising move by one ply.
        const bool gives_check = board_in_check<them>(board);
        const int reduce = search_reduces<c>(entry, depth, in_check, gives_check, piece, move_from(move));

        // Null-window search, one ply shallower when reduced.
        score = neg(
            search_node<them>(board, static_cast<uint8_t>(depth - 1 - reduce), i16(-alpha - 1), neg(alpha), true));
        // Full-window re-search when the move beat alpha; an unreduced result at or
        // above beta is taken as it is.
        if (score > alpha && (reduce || score < beta)) {
            derived_knowledge_compute(board);
            score = neg(search_node<them>(board, static_cast<uint8_t>(depth - 1), neg(beta), neg(alpha), false));
        }

        // Take the move back.
        makemove_takeback<them>(board, move);

        // Cut-off: store a lower bound and remember the move as a killer.
        if (score >= beta) {
            transpositions_put(hash, depth, score, move, BOUND_LOWER);
            movepick_update_killers(board->history_index, move);
            return score;
        }
        // A better move raises alpha.
        if (score > alpha) {
            alpha = score;
            best_move = move;
        }
    }

    // No cut-off: store alpha with the bound the first move decided.
    transpositions_put(hash, depth, alpha, best_move, bound);
    return alpha;
}

template <color c>
int16_t null_search(Board* board, uint8_t depth, int16_t beta) {
    constexpr color them = color(1 - c);
    const uint8_t i = board->history_index;
    const uint8_t j = static_cast<uint8_t>(i + 1);
    const HistoryEntry& before = board->history[i];
    HistoryEntry& after = board->history[j];

    // The passing side's position, with the other side to move and no en-passant square.
    uint64_t hash = before.hash ^ zobrist::hashes[ZOBRIST_BLACK_TO_MOVE];
    if (before.en_passant) hash ^= zobrist_square(bb_lsb(before.en_passant));
    after.hash = hash;
    after.en_passant = 0;
    after.castling = before.castling;
    after.captured = no_piece;
    after.halfmove_clock = 0;

    // Hand the move over.
    board->side_to_move = them;
    board->history_index = j;

    // The reply, searched shallower by 3 plus a fifth of the depth. No piece
    // moved, so the derived knowledge still holds.
    const uint8_t reduced = static_cast<uint8_t>(depth - depth / 5 - 3);
    const int16_t v = neg(search_node<them>(board, reduced, neg(beta), i16(-beta + 1), false));

    // Take the pass back; the search below left the derived knowledge stale.
    board->side_to_move = c;
    board->history_index = i;
    derived_knowledge_compute(board);
    return v;
}

template int16_t search_node<white>(Board*, uint8_t, int16_t, int16_t, bool);
template int16_t search_node<black>(Board*, uint8_t, int16_t, int16_t, bool);
template int16_t null_search<white>(Board*, uint8_t, int16_t);
template int16_t null_search<black>(Board*, uint8_t, int16_t);
