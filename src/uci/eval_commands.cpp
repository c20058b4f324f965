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
#include "eval/piece_tables.h"
#include "eval/report.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "uci/commands.h"
#include "uci/uci.h"

namespace {
constexpr const char* PIECE_LETTERS = "kqrbnp";
constexpr int EN_PASSANT_BONUS = 600;
constexpr int CAPTURE_BONUS = 500;

// The static ordering terms of a move (no table-move or killer bonus).
struct OrderingTerms {
    int16_t psqt;
    int16_t destination_bad;
    int16_t promotion;   // only when the move carries a promotion field
    int16_t en_passant;  // only for a pawn changing file onto an empty square
    int16_t capture;     // only when the destination holds a piece
    bool has_promotion, has_en_passant, has_capture;
};

OrderingTerms ordering_terms(const Board* board, Move move) {
    const int us = board->side_to_move;
    const int from = move_from(move), to = move_to(move), promotion = move_promotion(move);
    const int mover = board->mailbox[from];
    const int victim = board->mailbox[to];
    const PieceTable& mg = *MG_PIECETABLE[us];
    const PieceTable& eg = *EG_PIECETABLE[us];
    const int phase = static_cast<uint8_t>(board->sides[white].phase + board->sides[black].phase);

    OrderingTerms t{};
    t.psqt = static_cast<int16_t>(((mg[mover][to] - mg[mover][from]) * phase +
                                   (eg[mover][to] - eg[mover][from]) * (24 - phase)) / 24);
    const bool attacked = board->sides[1 - us].threats[mover] & square_bb(to);
    t.destination_bad = static_cast<int16_t>(attacked ? -(EVAL_PIECE[mover] / 2) : 0);
    t.has_promotion = promotion != 0;
    if (t.has_promotion) t.promotion = EVAL_PIECE[promotion];
    if (victim == no_piece) {
        t.has_en_passant = mover == pawn && square_file(from) != square_file(to);
        if (t.has_en_passant) t.en_passant = EN_PASSANT_BONUS;
    } else {
        t.has_capture = true;
        t.capture = static_cast<int16_t>(EVAL_PIECE[victim] - EVAL_PIECE[mover] / 8 + CAPTURE_BONUS);
    }
    return t;
}

int16_t ordering_total(const OrderingTerms& t) {
    return static_cast<int16_t>(t.psqt + t.destination_bad + (t.has_promotion ? t.promotion : 0) +
                                (t.has_en_passant ? t.en_passant : 0) + (t.has_capture ? t.capture : 0));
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
    const OrderingTerms t = ordering_terms(board, move);
    std::printf("|topic                | value |\n");
    std::printf("|---------------------+-------|\n");
    print_term("PSQT", t.psqt);
    print_term("destination bad", t.destination_bad);
    if (t.has_promotion) print_term("promotion bonus", t.promotion);
    if (t.has_en_passant) print_term("en passant bonus", t.en_passant);
    if (t.has_capture) print_term("capture bonus", t.capture);
    std::printf("|---------------------+-------|\n");
    print_term("total", ordering_total(t));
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
    for (int i = 0; i < count; ++i) value[i] = ordering_total(ordering_terms(board, entry_move(list[i])));

    for (int i = 0; i < count; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j)
            if (value[j] > value[best]) best = j;
        std::swap(list[i], list[best]);
        std::swap(value[i], value[best]);

        const Move move = entry_move(list[i]);
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(move, text);
        std::printf("%s %c [value = %d]", text, PIECE_LETTERS[board->mailbox[move_from(move)]], value[i]);
        const int victim = board->mailbox[move_to(move)];
        if (victim != no_piece) std::printf(" [capture = %c]", PIECE_LETTERS[victim]);
        std::printf("\n");
    }
}
