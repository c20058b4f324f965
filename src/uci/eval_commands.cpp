// Developer commands that look into the evaluation and move ordering:
//
//   eval            the evaluation report of the current position
//   eval <move>     the static ordering terms of one move of the side to move
//   eval <a> <b>..  nothing
//   moves           every legal move with its static ordering value, best first
//
// None of them changes the position; they may run while a search works on its
// own copy.
#include <cstdio>
#include <utility>

#include "board/board.h"
#include "board/piece_letters.h"
#include "eval/report.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "search/ordering_terms.h"
#include "uci/commands.h"
#include "uci/uci.h"

namespace {
// The static ordering terms of a move of the side to move.
OrderingTerms terms_of(const Board* board, Move move) {
    return movepick_ordering_terms(movepick_ordering_position(board, color(board->side_to_move)), move);
}

// The ordering tables have no row for an empty square or for the pawn and
// unknown promotion fields the move reader lets through.
bool is_move_of_side_to_move(const Board* board, Move move) {
    const int from = move_from(move);
    const int mover = board->mailbox[from];
    if (mover == no_piece || move_promotion(move) > knight) return false;
    return (board->sides[board->side_to_move].pieces[mover] & square_bb(from)) != 0;
}

void print_term(const char* topic, int value) { std::printf("|%-20s | %5d |\n", topic, value); }

void print_ordering_table(const Board* board, Move move) {
    const OrderingTerms t = terms_of(board, move);
    std::printf("|topic                | value |\n");
    std::printf("|---------------------+-------|\n");
    print_term("PSQT", t.psqt);
    print_term("destination bad", t.destination_bad);
    if (t.promotes) print_term("promotion bonus", t.promotion);
    if (t.captures_en_passant) print_term("en passant bonus", t.en_passant);
    if (t.captures) print_term("capture bonus", t.capture);
    std::printf("|---------------------+-------|\n");
    print_term("total", static_cast<int16_t>(movepick_static_score(t)));
}
}  // namespace

void uci_cmd_eval(int argc, char** argv) {
    if (argc == 0) {
        eval_evaluate_debug(curr_board);
        return;
    }
    if (argc > 1) return;
    const Move move = parsing_move_from_uci(argv[0]);
    if (!is_move_of_side_to_move(curr_board, move)) {
        // An info line is an answer to the interface: flushed like the others.
        std::printf("info string eval: not a move of the side to move: %s\n", argv[0]);
        std::fflush(stdout);
        return;
    }
    print_ordering_table(curr_board, move);
}

void uci_cmd_moves(int, char**) {
    const Board* board = curr_board;
    MoveListEntry list[MOVE_LIST_CAPACITY];
    int16_t value[MOVE_LIST_CAPACITY];
    const int count = movegen_generate_legal(board, list);
    const OrderingPosition pos = movepick_ordering_position(board, color(board->side_to_move));
    for (int i = 0; i < count; ++i)
        value[i] = static_cast<int16_t>(movepick_static_score(movepick_ordering_terms(pos, entry_move(list[i]))));

    for (int i = 0; i < count; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j)
            if (value[j] > value[best]) best = j;
        std::swap(list[i], list[best]);
        std::swap(value[i], value[best]);

        const Move move = entry_move(list[i]);
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(move, text);
        std::printf("%s %c [value = %d]", text, piece_letter(board->mailbox[move_from(move)]), value[i]);
        const int victim = board->mailbox[move_to(move)];
        if (victim != no_piece) std::printf(" [capture = %c]", piece_letter(victim));
        std::printf("\n");
    }
}
