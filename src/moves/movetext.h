#pragma once
// UCI coordinate move text and the legality test.
#include "board/board.h"

inline constexpr int MOVE_TEXT_SIZE = 6;

// Reads UCI move text into a move code without looking at a position.
// Malformed text is fatal.
Move parsing_move_from_uci(const char* text);
// True exactly when move is one of the legal moves of the side to move.
bool parsing_is_valid_move(const Board* board, Move move);
// Writes any move code as its two squares and promotion letter ("e2e4",
// "e7e8q") into out; the code alone decides, so 0 is "a1a1".
void parsing_move_code_to_text(Move move, char out[MOVE_TEXT_SIZE]);
// Writes the move as text ("e2e4", "e7e8q", "none" for 0) into out.
void parsing_move_to_text(Move move, char out[MOVE_TEXT_SIZE]);
