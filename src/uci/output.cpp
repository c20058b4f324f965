#include "uci/output.h"

#include <cstdio>

#include "board/output_lock.h"
#include "moves/makemove.h"
#include "moves/movetext.h"
#include "search/transposition.h"

void parsing_printbestmove(uint16_t best, uint16_t ponder) {
    // Interfaces read "(none)" as the answer of a position without moves;
    // the move text's own "none" is no move to them.
    if (best == 0) {
        std::printf("bestmove (none)\n");
        std::fflush(stdout);
        return;
    }
    char best_text[MOVE_TEXT_SIZE];
    parsing_move_to_text(best, best_text);
    if (ponder != 0) {
        char ponder_text[MOVE_TEXT_SIZE];
        parsing_move_to_text(ponder, ponder_text);
        std::printf("bestmove %s ponder %s\n", best_text, ponder_text);
    } else {
        std::printf("bestmove %s\n", best_text);
    }
    std::fflush(stdout);
}

void parsing_printcurrmove(uint16_t move, uint8_t depth, uint8_t number) {
    char text[MOVE_TEXT_SIZE];
    parsing_move_to_text(move, text);
    std::printf("info depth %u currmove %s currmovenumber %d\n", depth, text, number);
    std::fflush(stdout);
}

namespace {
template <color c>
void print_pv(Board* board, uint16_t move, uint8_t depth) {
    char text[MOVE_TEXT_SIZE];
    parsing_move_to_text(move, text);
    std::fputs(text, stdout);
    // Stays in force until this call returns, so the probe and the nested call see the position
    // after the move, and the moves are taken back last one first.
    const ScopedMove played(board, move);
    // A stored move is played without a legality test; the entry's full key
    // makes a foreign move practically impossible, but a move whose from
    // square holds no piece of the side to move would break the Board, so
    // the walk ends there.
    const TranspositionEntry* entry = transpositions_probe(board_hash(board));
    if (entry && entry->move != 0) {
        const Move next = entry->move;
        const int piece = board->mailbox[move_from(next)];
        // After a move by c the other side is to move, hence 1 - c.
        if (piece != no_piece && (board->sides[1 - c].pieces[piece] & square_bb(move_from(next)))) {
            std::fputs(" ", stdout);
            parsing_printpv_inner(board, next, static_cast<uint8_t>(depth - 1));
        }
    }
}
}  // namespace

void parsing_printpv_inner(Board* board, uint16_t move, uint8_t depth) {
    // Depth drops by one per move, so a table whose moves lead round in a circle still ends: depth
    // 3 prints at most three moves.
    if (depth == 0) return;
    // Only an outside caller can pass 0 here; the walk itself stops before a missing move, so
    // "none" never trails a line.
    if (move == 0) {
        std::fputs("none", stdout);
        return;
    }
    if (board->side_to_move == white) {
        print_pv<white>(board, move, depth);
    } else {
        print_pv<black>(board, move, depth);
    }
}

namespace {
void print_iteration(Board* board, const IterationReport& report) {
    const OutputLock whole_line;
    std::printf("info depth %d score cp %d nodes %llu nps %llu", report.depth, report.score,
                static_cast<unsigned long long>(report.nodes), static_cast<unsigned long long>(report.nps));
    // A root without moves has no variation: the line ends with the speed.
    if (report.move != 0) {
        std::printf(" ");
        std::printf("pv ");
        parsing_printpv_inner(board, report.move, report.depth);
    }
    std::printf("\n");
    std::fflush(stdout);
}
}  // namespace

const SearchReporter uci_printing_reporter = {print_iteration, parsing_printcurrmove, parsing_printbestmove};
