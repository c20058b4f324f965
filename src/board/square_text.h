#pragma once
// Squares as text: a file letter "a" to "h" and a rank digit "1" to "8".
#include "board/types.h"

// SQUARE_TEXT_LENGTH characters name a square; the writer adds no terminator.
inline constexpr int SQUARE_TEXT_LENGTH = 2;

constexpr bool square_text_is_file(char ch) { return ch >= 'a' && ch <= 'h'; }
constexpr bool square_text_is_rank(char ch) { return ch >= '1' && ch <= '8'; }

// The square that text starts with, or -1 when its first two characters
// name none (text[1] is read only when text[0] is a file letter).
constexpr int square_from_text(const char* text) {
    if (!square_text_is_file(text[0]) || !square_text_is_rank(text[1])) return -1;
    return (text[0] - 'a') + 8 * (text[1] - '1');
}

// Writes the square's two characters at out; returns the position after them.
constexpr char* square_to_text(int sq, char* out) {
    out[0] = static_cast<char>('a' + square_file(sq));
    out[1] = static_cast<char>('1' + square_rank(sq));
    return out + SQUARE_TEXT_LENGTH;
}
