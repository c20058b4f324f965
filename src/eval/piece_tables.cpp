/*
 * Sums a piece-square table over a side's pieces from scratch, one square at a time.
 */
#include "eval/piece_tables.h"

#include "board/board.h"

int eval_count_psqt(const Side* side, const PieceTable* table) {
    int sum = 0;
    for (int p = king; p <= pawn; ++p)
        for (bitboard b = side->pieces[p]; b;) sum += (*table)[p][bb_pop_lsb(b)];
    return sum;
}
