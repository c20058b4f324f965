#pragma once
// FEN reading and writing, and the board diagram.
#include "board/board.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline constexpr int FEN_BUFFER_SIZE = 96;  // longest FEN written is 85 characters

// Builds a Board from FEN fields already split at blanks. The placement field
// is split in place. Malformed or unsupported input is fatal (require).
Board parsing_from_fen_parts(char** parts, int count);
// Splits the text at blanks and calls parsing_from_fen_parts.
Board parsing_from_fen(const char* fen);
// Writes the five-field FEN of the board into out (at least FEN_BUFFER_SIZE bytes).
void parsing_to_fen(const Board* board, char* out);
// Prints the board diagram, hash, en-passant square and FEN, then flushes.
void parsing_printboard(const Board* board);
