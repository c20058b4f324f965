/*
 * Converts between UCI coordinate text and move codes, and tests a code against the legal move
 * list. Reading text checks only its form; legality is a separate call.
 */
#include "moves/movetext.h"

#include <cstring>

#include "board/piece_letters.h"
#include "board/require.h"
#include "board/square_text.h"
#include "moves/movegen.h"

Move parsing_move_from_uci(const char* text) {
    const size_t length = std::strlen(text);
    require(length >= 4, "illegal uci move: %s", text);
    const int from = square_from_text(text);
    require(from >= 0, "illegal uci square: %s", text);
    const int to = square_from_text(text + 2);
    require(to >= 0, "illegal uci square: %s", text + 2);
    int promotion = 0;
    // "k" reads as no promotion; an unknown letter gives a field no legal move carries.
    if (length == 5) promotion = piece_type_of_letter(text[4]);
    return make_move(from, to, promotion);
}

// A list entry equals a bare move code only while its ordering score is zero, which is how the
// generator leaves it.
bool parsing_is_valid_move(const Board* board, Move move) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int n = movegen_generate_legal(board, list);
    for (int i = 0; i < n; ++i)
        if (list[i] == static_cast<MoveListEntry>(move)) return true;
    return false;
}

void parsing_move_code_to_text(Move move, char out[MOVE_TEXT_SIZE]) {
    // square_to_text returns the place after what it wrote, so the squares chain and the letter
    // lands at index 4.
    char* p = square_to_text(move_to(move), square_to_text(move_from(move), out));
    p[0] = promotion_letter(move_promotion(move));
    p[1] = '\0';
}

void parsing_move_to_text(Move move, char out[MOVE_TEXT_SIZE]) {
    if (move == 0) {
        std::memcpy(out, "none", 5);
        out[5] = '\0';
        return;
    }
    parsing_move_code_to_text(move, out);
}
