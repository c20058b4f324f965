#pragma once
// The built-in opening book, built when OwnBook is switched on.
#include <cstdint>

#include "board/board.h"

inline constexpr int BOOK_CAPACITY = 50;
inline constexpr int BOOK_MAX_CANDIDATES = 20;

struct BookEntry {
    uint64_t key;  // 0 marks an empty slot
    uint16_t moves[BOOK_MAX_CANDIDATES];
    uint8_t count;
};

namespace opening {
extern BookEntry* openings;  // BOOK_CAPACITY slots, used ones first; nullptr while the book is off
extern bool enabled;         // mirrors the OwnBook option
}  // namespace opening

void opening_book_set_enabled(bool on);
// A book move for the position, or 0.
uint16_t opening_book_consult(const Board* board);
void opening_whitebook();
void opening_blackbook();
// Plays the moves (UCI text, ended by nullptr) on the board.
void opening_moves_to_board(Board* board, ...);
// Registers candidate moves (UCI text, ended by nullptr) for the board's position.
void opening_register_multi(const Board* board, ...);
// Releases the table at exit.
void opening_book_free();
