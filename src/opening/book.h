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

// The OwnBook option: on builds the table and seeds the move draw from the
// clock; off frees it. Setting the value the book already has does nothing.
void opening_book_set_enabled(bool on);
// A book move for the position, drawn among its candidates (a candidate
// listed k times k times as often); 0 when the book is off, the position is
// not in it or more than ten half-moves were played since the set-up position.
uint16_t opening_book_consult(const Board* board);
// Registers the lines White plays from the start position (fatal on an
// illegal move or a full table).
void opening_whitebook();
// Registers Black's replies, likewise.
void opening_blackbook();
// Plays the moves (UCI text, ended by nullptr) on the board; fatal on an illegal one.
void opening_moves_to_board(Board* board, ...);
// Registers candidate moves (UCI text, ended by nullptr) for the board's
// position; does nothing while the book is off.
void opening_register_multi(const Board* board, ...);
// Releases the table at exit and leaves the book off.
void opening_book_free();
