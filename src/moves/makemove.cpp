/*
 * Plays a move on the board in place and undoes it again. Making a move starts from the hash,
 * castling rights, en passant square and clock of the current history entry, updates them together
 * with the mailbox, piece sets and scores, and writes the results to the following entry. Taking
 * back reverses the mailbox, piece sets and scores step by step, and gets the rest back by
 * stepping the history index down. The move itself is not stored, so moves must be taken back last
 * first, each with the code it was made with.
 */
#include "moves/makemove.h"

#include <initializer_list>

#include "board/castling.h"
#include "board/derived.h"
#include "board/require.h"
#include "board/zobrist.h"
#include "eval/incremental_scores.h"

namespace {
template <color c>
constexpr Move castle_king_side() {
    return CASTLING_MOVE[c][king_side];
}
template <color c>
constexpr Move castle_queen_side() {
    return CASTLING_MOVE[c][queen_side];
}

// psqt_gain: the change of the middle-game sum, negative on take-back.
inline void move_rook(Board* b, int c, int from, int to, int psqt_gain) {
    b->mailbox[from] = no_piece;
    b->mailbox[to] = rook;
    Side& s = b->sides[c];
    // The XOR relies on a rook on from and none on to, so a call with the squares swapped and the
    // gain negated undoes it exactly.
    s.pieces[rook] ^= square_bb(from) | square_bb(to);
    s.psqt_mg = static_cast<int16_t>(s.psqt_mg + psqt_gain);
}
}  // namespace

template <color c>
void makemove_make(Board* b, Move move) {
    constexpr color o = color(1 - c);
    const int from = move_from(move), to = move_to(move), promotion = move_promotion(move);
    const uint8_t d = b->history_index;
    const uint8_t f = static_cast<uint8_t>(d + 1);
    const HistoryEntry& prev = b->history[d];
    HistoryEntry& next = b->history[f];
    Side& me = b->sides[c];
    Side& op = b->sides[o];
    const int p = b->mailbox[from];
    const int x = b->mailbox[to];

    uint64_t hash = prev.hash ^ zobrist::hashes[ZOBRIST_BLACK_TO_MOVE];
    bitboard castling = prev.castling;
    // A move from or onto a rook home square ends the right tied to it.
    if (castling & square_bb(to)) {
        castling ^= square_bb(to);
        hash ^= zobrist_square(to);
    }
    // Both tests can hit in one move: a rook on a1 capturing a rook on a8 can end a right of each
    // side.
    if (castling & square_bb(from)) {
        castling ^= square_bb(from);
        hash ^= zobrist_square(from);
    }
    // The old en passant square lapses whatever is played, so its key leaves the hash here.
    if (prev.en_passant) hash ^= zobrist_square(bb_lsb(prev.en_passant));

    b->mailbox[from] = no_piece;
    me.pieces[p] ^= square_bb(from);
    hash ^= zobrist_piece(c, p, from);

    // In an en passant capture the target square is empty, so x is no_piece and the victim is
    // removed further down.
    if (x != no_piece) {
        op.pieces[x] ^= square_bb(to);
        hash ^= zobrist_piece(o, x, to);
        eval_scores_remove(b, o, x, to);
    }

    const int q = promotion ? promotion : p;
    b->mailbox[to] = static_cast<uint8_t>(q);
    me.pieces[q] |= square_bb(to);
    hash ^= zobrist_piece(c, q, to);
    if (promotion) {
        eval_scores_remove(b, c, p, from);
        eval_scores_put(b, c, q, to);
    } else {
        eval_scores_move(b, c, p, from, to);
    }

    // An empty en passant set is 0 and never equals a one-square set. A pawn reaches this square
    // only by capturing, as the pawn that skipped it blocks a push. For White's e5xd6, to is 43
    // and the victim stands on 35 (d5).
    if (q == pawn && prev.en_passant == square_bb(to)) {
        const int victim = c == white ? to - 8 : to + 8;
        b->mailbox[victim] = no_piece;
        op.pieces[pawn] ^= square_bb(victim);
        hash ^= zobrist_piece(o, pawn, victim);
        eval_scores_remove(b, o, pawn, victim);
    } else if (q == king) {
        if (move == castle_king_side<c>() || move == castle_queen_side<c>()) {
            const int side = move == castle_king_side<c>() ? king_side : queen_side;
            move_rook(b, c, CASTLING_ROOK_FROM[c][side], CASTLING_ROOK_TO[c][side], CASTLING_ROOK_PSQT_GAIN[side]);
            hash ^= zobrist_piece(c, rook, CASTLING_ROOK_FROM[c][side]) ^
                    zobrist_piece(c, rook, CASTLING_ROOK_TO[c][side]);
        }
        // Any king move, castling included, ends both own rights. The test keeps a right lost
        // earlier from being toggled back on.
        for (int r : {CASTLING_ROOK_FROM[c][king_side], CASTLING_ROOK_FROM[c][queen_side]})
            if (castling & square_bb(r)) {
                castling ^= square_bb(r);
                hash ^= zobrist_square(r);
            }
    }

    // Runs once all pieces stand in their final places; side_to_move and history_index still hold
    // their old values here.
    derived_knowledge_compute(b);

    bitboard en_passant = 0;
    // Recorded only when an enemy pawn attacks the skipped square, so other double pushes leave no
    // trace in the hash. For e2e4, 28 - 12 is 16 and the skipped square is 20 (e3).
    if (q == pawn && (c == white ? to - from : from - to) == 16) {
        const int skipped = c == white ? from + 8 : from - 8;
        if (derived_pawn_attacks(op) & square_bb(skipped)) {
            en_passant = square_bb(skipped);
            hash ^= zobrist_square(skipped);
        }
    }

    next.hash = hash;
    next.en_passant = en_passant;
    next.castling = castling;
    next.captured = static_cast<uint8_t>(x);
    // Testing p, not q, makes a quiet promotion reset the clock too.
    next.halfmove_clock = (p == pawn || x != no_piece) ? 0 : static_cast<uint8_t>(prev.halfmove_clock + 1);
    b->side_to_move = o;
    b->history_index = f;
}

template <color o>
void makemove_takeback(Board* b, Move move) {
    constexpr color c = color(1 - o);  // the mover
    const int from = move_from(move), to = move_to(move), promotion = move_promotion(move);
    const uint8_t f = b->history_index;
    const uint8_t d = static_cast<uint8_t>(f - 1);
    Side& me = b->sides[c];
    Side& op = b->sides[o];
    const int x = b->history[f].captured;
    const int q = b->mailbox[to];

    // The mover must leave first, because a captured piece goes back into the same mailbox slot.
    me.pieces[q] ^= square_bb(to);
    b->mailbox[to] = no_piece;
    if (x != no_piece) {
        b->mailbox[to] = static_cast<uint8_t>(x);
        op.pieces[x] |= square_bb(to);
        eval_scores_put(b, o, x, to);
    }
    const int p = promotion ? pawn : q;
    b->mailbox[from] = static_cast<uint8_t>(p);
    me.pieces[p] |= square_bb(from);
    if (promotion) {
        eval_scores_remove(b, c, q, to);
        eval_scores_put(b, c, p, from);
    } else {
        eval_scores_move(b, c, p, to, from);
    }
    // Entry d holds the en passant square from before the move; entry f holds the one the move
    // created.
    if (q == pawn && b->history[d].en_passant == square_bb(to)) {
        const int victim = c == white ? to - 8 : to + 8;
        b->mailbox[victim] = pawn;
        op.pieces[pawn] |= square_bb(victim);
        eval_scores_put(b, o, pawn, victim);
    } else if (q == king && (move == castle_king_side<c>() || move == castle_queen_side<c>())) {
        const int side = move == castle_king_side<c>() ? king_side : queen_side;
        move_rook(b, c, CASTLING_ROOK_TO[c][side], CASTLING_ROOK_FROM[c][side], -CASTLING_ROOK_PSQT_GAIN[side]);
    }
    b->side_to_move = c;
    b->history_index = d;
}

// The template bodies live here, so other source files link against these instantiations.
template void makemove_make<white>(Board*, Move);
template void makemove_make<black>(Board*, Move);
template void makemove_takeback<white>(Board*, Move);
template void makemove_takeback<black>(Board*, Move);

void makemove_makef(Board* board, Move move) {
    require(move != 0, "invalid move");
    if (board->side_to_move == white) makemove_make<white>(board, move);
    else makemove_make<black>(board, move);
}

ScopedMove::ScopedMove(Board* board, Move move) : board_(board), move_(move) { makemove_makef(board, move); }

// The board must outlive this object, and later moves must be taken back before it ends.
ScopedMove::~ScopedMove() {
    // The side to move is now the mover's opponent.
    if (board_->side_to_move == white) makemove_takeback<white>(board_, move_);
    else makemove_takeback<black>(board_, move_);
    derived_knowledge_compute(board_);
}
