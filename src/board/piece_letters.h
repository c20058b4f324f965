#pragma once
// The letters of the piece types in move texts, FEN and the developer
// listings: lower case, in piecetype order.
#include "board/types.h"

inline constexpr char PIECE_LETTERS[7] = "kqrbnp";  // [piece type]; no_piece is the terminator

// The letter of a piece type (king to pawn).
constexpr char piece_letter(int type) { return PIECE_LETTERS[type]; }

// The letter a move text carries for a promotion field: none (0) for no
// promotion and for the fields no piece type names.
constexpr char promotion_letter(int field) { return field >= queen && field <= pawn ? PIECE_LETTERS[field] : 0; }

// The piece type of a lower-case letter, no_piece for any other character.
constexpr int piece_type_of_letter(char letter) {
    for (int t = king; t <= pawn; ++t)
        if (PIECE_LETTERS[t] == letter) return t;
    return no_piece;
}
