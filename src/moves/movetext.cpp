#include "moves/movetext.h"

#include <cstring>

#include "board/piece_letters.h"
#include "board/require.h"
#include "moves/movegen.h"

Move parsing_move_from_uci(const char* text) {
    const size_t length = std::strlen(text);
    require(length >= 4, "illegal uci move: %s", text);
    require(text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8', "illegal uci square: %s", text);
    require(text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8', "illegal uci square: %s", text + 2);
    const int from = (text[0] - 'a') + 8 * (text[1] - '1');
    const int to = (text[2] - 'a') + 8 * (text[3] - '1');
    int promotion = 0;
    // "k" reads as no promotion; an unknown letter gives a field no legal move carries.
    if (length == 5) promotion = piece_type_of_letter(text[4]);
    return make_move(from, to, promotion);
}

bool parsing_is_valid_move(const Board* board, Move move) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int n = movegen_generate_legal(board, list);
    for (int i = 0; i < n; ++i)
        if (list[i] == static_cast<MoveListEntry>(move)) return true;
    return false;
}

void parsing_move_to_text(Move move, char out[MOVE_TEXT_SIZE]) {
    out[4] = out[5] = '\0';
    if (move == 0) {
        std::memcpy(out, "none", 4);
        return;
    }
    const int from = move_from(move), to = move_to(move);
    out[0] = static_cast<char>('a' + square_file(from));
    out[1] = static_cast<char>('1' + square_rank(from));
    out[2] = static_cast<char>('a' + square_file(to));
    out[3] = static_cast<char>('1' + square_rank(to));
    out[4] = promotion_letter(move_promotion(move));
}
