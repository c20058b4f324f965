/*
 * Prepares the engine for the fuzz targets and checks Boards, FEN text and move lists against
 * rules the engine must keep. The set-up has to run before anything else here, since move
 * generation and hashing use its tables. Failures take two roads: a failed require throws and can
 * be caught, while a broken invariant aborts the process. The move check ties the rest together:
 * it generates the legal moves, compares the tactical list with them, then plays each on a copy,
 * checks that copy and compares it with the untouched original after the take-back.
 */
#include "common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/require.h"
#include "board/zobrist.h"
#include "moves/attacks.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "search/reporter.h"
#include "uci/output.h"

namespace {
[[noreturn]] void throw_fatal() {
    std::fflush(stdout);
    throw FuzzFatal{};
}

}  // namespace

void fuzz_init() {
    // The targets call this for each input in the same process, so later calls must return at
    // once.
    static bool done = false;
    if (done) return;
    done = true;
    attacks_init();
    zobrist_init();
    search_set_printing_reporter(uci_printing_reporter);
    require_set_fail_handler(throw_fatal);
}

void fuzz_fail(const char* what, const std::string& detail) {
    // An abort need not flush stdio, so both streams are flushed by hand; stdout goes first to
    // keep earlier output ahead of the report.
    std::fflush(stdout);
    std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n  %s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// The fields point into text, which must outlive them. Only ' ' separates, and blank text gives 0.
// With max_fields 2, "a b c" yields "a" and "b" and leaves "c" unread.
int fuzz_split_fields(char* text, char** fields, int max_fields) {
    int count = 0;
    char* p = text;
    while (*p && count < max_fields) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        fields[count++] = p;
        while (*p && *p != ' ') ++p;
        // At the end of the text p stays on the terminator, so the outer loop stops there.
        if (*p) *p++ = '\0';
    }
    return count;
}

std::string fuzz_fen(const Board& board) {
    // The writer's contract is FEN_BUFFER_SIZE bytes; a heap block of exactly
    // that size lets the address sanitizer see any write past it.
    char* out = new char[FEN_BUFFER_SIZE];
    parsing_to_fen(&board, out);
    // Without a terminator strnlen stops at FEN_BUFFER_SIZE, which the check below reports; strlen
    // would run past the block.
    const size_t length = strnlen(out, FEN_BUFFER_SIZE);
    const std::string fen(out, length);
    delete[] out;
    FUZZ_CHECK(length < FEN_BUFFER_SIZE, "FEN without terminator");
    // 71 placement characters, side, castling, en passant and a 3-digit clock.
    FUZZ_CHECK(length <= 85, "FEN longer than 85 characters: " + fen);
    return fen;
}

void fuzz_check_board(const Board& board, const char* context) {
    const std::string fault = board_check_fault(board);
    // Only a failing check pays for the text.
    FUZZ_CHECK(fault.empty(), std::string(context) + ": " + fuzz_fen(board) + ": " + fault);
}

namespace {
// The tactical list is the full list, in its order, cut down to captures (en
// passant included) and promotion pushes to a queen or a knight; in check
// it is the full list itself.
void check_tactical_moves(const Board& board, const MoveListEntry* full, int count, const std::string& position) {
    MoveListEntry tactical[MOVE_LIST_CAPACITY];
    const int tactical_count = board.side_to_move == white ? movegen_generate<white, false>(&board, tactical)
                                                           : movegen_generate<black, false>(&board, tactical);
    const bool in_check = board_in_check(&board);
    const bitboard en_passant = board_current(&board).en_passant;
    std::string expected, got;
    for (int i = 0; i < count; ++i) {
        const Move m = entry_move(full[i]);
        const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
        // An en passant victim does not stand on the target square, so the mailbox alone would
        // miss it.
        const bool capture = board.mailbox[to] != no_piece ||
                             (board.mailbox[from] == pawn && (en_passant & square_bb(to)) != 0);
        // A capturing promotion already counts as a capture whatever the piece: b7a8r is expected,
        // a quiet b7b8r is not.
        const bool promotion_push = !capture && (promotion == queen || promotion == knight);
        // Comparing joined codes also catches wrong order and duplicates; the blank keeps 12, 3
        // apart from 1, 23.
        if (in_check || capture || promotion_push) expected += std::to_string(m) + " ";
    }
    for (int i = 0; i < tactical_count; ++i) got += std::to_string(entry_move(tactical[i])) + " ";
    FUZZ_CHECK(got == expected, position + ": tactical moves [" + got + "] are not the full list's [" + expected + "]");
}
}  // namespace

void fuzz_check_moves(const Board& board, const char* context) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int count = movegen_generate_legal(&board, list);
    const std::string position = std::string(context) + " " + fuzz_fen(board);
    FUZZ_CHECK(count >= 0 && count <= MOVE_LIST_CAPACITY, position + ": move count");
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(entry_score(list[i]) == 0, position + ": generated move with an ordering score");
    check_tactical_moves(board, list, count, position);
    for (int i = 0; i < count; ++i) {
        const Move move = entry_move(list[i]);
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(move, text);
        const std::string where = position + " move " + text;
        FUZZ_CHECK(board.mailbox[move_from(move)] < no_piece, where + ": no piece on the from square");
        Board work = board;
        const int index = board.history_index;
        if (board.side_to_move == white) makemove_make<white>(&work, move);
        else makemove_make<black>(&work, move);
        FUZZ_CHECK(work.side_to_move != board.side_to_move, where + ": side to move unchanged");
        // The index is one byte: after 255 comes 0, hence the cast of index + 1.
        FUZZ_CHECK(work.history_index == static_cast<uint8_t>(index + 1), where + ": history index");
        fuzz_check_board(work, where.c_str());
        // The side that just moved may not stand in check.
        FUZZ_CHECK(!(work.sides[board.side_to_move].pieces[king] & work.sides[work.side_to_move].attacks),
                   where + ": the mover's king is attacked");
        // The take-back is instantiated for the side now to move, the opposite of the mover:
        // white's move is undone with black.
        if (board.side_to_move == white) makemove_takeback<black>(&work, move);
        else makemove_takeback<white>(&work, move);
        const std::string d = board_check_difference(board, work);
        FUZZ_CHECK(d.empty(), where + ": take-back differs in " + d);
    }
}
