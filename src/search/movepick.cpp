#include "search/movepick.h"

#include "eval/piece_tables.h"

// Indexed by the Board's history_index, so a killer found at one point of a
// game is offered again to every later search passing the same ring index.
uint16_t movepick_killer1[256];
uint16_t movepick_killer2[256];

namespace {
// Ordering bonuses on top of the static guess: the table move first, then the
// killers, which land between the good captures and the quiet moves.
constexpr int TT_MOVE_BONUS = 2000;
constexpr int KILLER_BONUS = 400;
constexpr int CAPTURE_BASE = 500;
constexpr int EN_PASSANT_BONUS = 600;
}  // namespace

template <color c>
void movepick_annotate_list(const Board* board, MoveListEntry* list, uint8_t count, uint16_t tt_move) {
    constexpr color them = color(1 - c);
    const PieceTable& mg = *MG_PIECETABLE[c];
    const PieceTable& eg = *EG_PIECETABLE[c];
    // The phase is an 8-bit sum and is not capped at 24: after promotions the
    // end-game weight turns negative.
    const int phase = static_cast<uint8_t>(board->sides[white].phase + board->sides[black].phase);
    const bitboard* threats = board->sides[them].threats;
    const uint8_t h = board->history_index;
    const Move killer1 = movepick_killer1[h];
    const Move killer2 = movepick_killer2[h];

    for (int i = 0; i < count; ++i) {
        const Move m = entry_move(list[i]);
        const int from = move_from(m);
        const int to = move_to(m);
        const int promotion = move_promotion(m);
        const int piece = board->mailbox[from];
        const int victim = board->mailbox[to];

        int score = ((mg[piece][to] - mg[piece][from]) * phase + (eg[piece][to] - eg[piece][from]) * (24 - phase)) / 24;
        // A square hit by a cheaper enemy piece probably loses half the mover.
        if (threats[piece] & square_bb(to)) score -= EVAL_PIECE[piece] / 2;
        if (promotion != 0) score += EVAL_PIECE[promotion];
        if (victim != no_piece) {
            score += EVAL_PIECE[victim] - EVAL_PIECE[piece] / 8 + CAPTURE_BASE;
        } else if (piece == pawn && square_file(from) != square_file(to)) {
            score += EN_PASSANT_BONUS;  // the captured pawn is not on the target square
        }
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
