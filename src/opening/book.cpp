/*
 * Keeps a small table from position hash to candidate moves and draws a random reply from it.
 * Switching the book on allocates the table, then replays each built-in line from the start
 * position and registers the moves offered there. A lookup hashes the current position and scans
 * the same table. Registration needs the table to exist already, and silently does nothing without
 * it.
 */
#include "opening/book.h"

#include <cstdarg>
#include <cstdlib>
#include <ctime>

#include "board/fen.h"
#include "board/require.h"
#include "moves/makemove.h"
#include "moves/movetext.h"

namespace opening {
BookEntry* openings = nullptr;
bool enabled = false;
}  // namespace opening

using opening::enabled;
using opening::openings;

namespace {

// Lines are counted from the set-up position; beyond this the game has
// left the few opening moves the book knows.
constexpr int BOOK_MAX_HISTORY_INDEX = 10;

// The position after the given moves from the start position.
template <class... Moves>
Board line(Moves... moves) {
    Board board = parsing_from_fen(START_FEN);
    // The cast gives the terminator the exact type that the va_arg loop reads; that loop has no
    // other way to find the end.
    opening_moves_to_board(&board, moves..., static_cast<const char*>(nullptr));
    return board;
}

template <class... Moves>
void candidates(const Board& board, Moves... moves) {
    opening_register_multi(&board, moves..., static_cast<const char*>(nullptr));
}

// The scan stops at the position's own slot, at the first empty one, or at the end. Slots
// therefore fill from the front without gaps, which lets the lookup stop at the first zero key.
void register_one(const Board* board, const char* text) {
    const Move move = parsing_move_from_uci(text);
    require(parsing_is_valid_move(board, move), "illegal move %s\n", text);
    const uint64_t key = board_hash(board);
    int slot = 0;
    while (slot < BOOK_CAPACITY && openings[slot].key != 0 && openings[slot].key != key) ++slot;
    if (slot < BOOK_CAPACITY && openings[slot].key == key) {
        BookEntry& entry = openings[slot];
        require(entry.count < BOOK_MAX_CANDIDATES, "too many moves for this position, size=%d\n", BOOK_MAX_CANDIDATES);
        // Duplicates are kept on purpose, since repetition is what weights the draw.
        entry.moves[entry.count++] = move;
        return;
    }
    require(slot < BOOK_CAPACITY, "book was full, size=%d\n", BOOK_CAPACITY);
    openings[slot].key = key;
    openings[slot].moves[0] = move;
    openings[slot].count = 1;
}

}  // namespace

void opening_book_set_enabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    if (!on) {
        delete[] openings;
        openings = nullptr;
        return;
    }
    // The trailing parentheses zero every entry, and a zero key is what marks a slot as empty. The
    // table must be in place before the two register calls below.
    openings = new BookEntry[BOOK_CAPACITY]();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    opening_whitebook();
    opening_blackbook();
}

uint16_t opening_book_consult(const Board* board) {
    if (!enabled || !openings) return 0;
    if (board->history_index > BOOK_MAX_HISTORY_INDEX) return 0;
    const uint64_t key = board_hash(board);
    for (int slot = 0; slot < BOOK_CAPACITY && openings[slot].key != 0; ++slot) {
        // A used slot holds at least one move, so the remainder never divides by zero. After e2e4
        // the count is 3: remainders 0 and 1 give c7c5, 2 gives e7e5.
        const BookEntry& entry = openings[slot];
        // Repeated candidates are the weights: a move listed k times is
        // drawn k times as often.
        if (entry.key == key) return entry.moves[std::rand() % entry.count];
    }
    return 0;
}

// Each text is checked against the position its predecessors produced, so the moves must come in
// playing order.
void opening_moves_to_board(Board* board, ...) {
    va_list texts;
    va_start(texts, board);
    while (const char* text = va_arg(texts, const char*)) {
        const Move move = parsing_move_from_uci(text);
        require(parsing_is_valid_move(board, move), "illegal move %s\n", text);
        require(move != 0, "invalid move");
        makemove_makef(board, move);
    }
    va_end(texts);
}

// The board is not advanced between texts: they are alternatives for one position, not a sequence.
void opening_register_multi(const Board* board, ...) {
    if (!openings) return;  // the book is off: there is no table to fill
    va_list texts;
    va_start(texts, board);
    while (const char* text = va_arg(texts, const char*)) register_one(board, text);
    va_end(texts);
}

void opening_whitebook() {
    // Eleven entries: d2d4 has 5 chances in 11, e2e4 has 3, and the other three moves have 1 each.
    candidates(line(), "d2d4", "d2d4", "d2d4", "d2d4", "d2d4", "e2e4", "e2e4", "e2e4", "g1f3", "c2c4", "g2g3");
    candidates(line("d2d4", "g8f6"), "c2c4");
    candidates(line("d2d4", "d7d5"), "c2c4");
    candidates(line("d2d4", "e7e6"), "c2c4");
    candidates(line("e2e4", "c7c5"), "g1f3");
    candidates(line("e2e4", "c7c5", "g1f3", "d7d6"), "d2d4", "d2d4", "f1b5");
    candidates(line("e2e4", "e7e5"), "g1f3");
    candidates(line("e2e4", "e7e6"), "d2d4");
    candidates(line("e2e4", "c7c6"), "d2d4");
    candidates(line("e2e4", "d7d5"), "e4d5", "e4d5", "e4e5");
}

// Each line here has an odd number of half-moves, which leaves Black to move.
void opening_blackbook() {
    candidates(line("e2e4"), "c7c5", "c7c5", "e7e5");
    candidates(line("e2e4", "c7c5", "g1f3"), "d7d6", "d7d6", "b8c6");
    candidates(line("e2e4", "c7c5", "g1f3", "d7d6", "d2d4"), "c5d4", "c5d4", "g8f6");
    candidates(line("e2e4", "c7c5", "b1c3"), "d7d6", "b8c6", "b8c6");
    candidates(line("e2e4", "e7e5", "g1f3"), "d7d6", "b8c6", "b8c6");
    candidates(line("e2e4", "e7e5", "g1f3", "b8c6", "f1b5"), "a7a6");
    candidates(line("d2d4"), "d7d5", "g8f6", "g8f6");
    candidates(line("d2d4", "d7d5", "c2c4"), "e7e6", "e7e6", "e7e6", "e7e5");
    candidates(line("d2d4", "g8f6", "g1f3"), "g7g6", "g7g6", "c7c5");
    candidates(line("c2c4"), "g8f6", "c7c5", "c7c5", "e7e6", "e7e5", "c7c6");
    candidates(line("c2c4", "c7c5", "b1c3"), "g7g6", "g7g6", "b8c6");
    candidates(line("c2c4", "c7c5", "g1f3"), "g7g6", "g7g6", "g8f6");
    candidates(line("g2g3"), "d7d5", "d7d5", "g8f6", "g7g6", "e7e5");
    candidates(line("f2f4"), "d7d5", "d7d5", "g8f6", "g7g6", "e7e5");
    candidates(line("e2e3"), "d7d5", "d7d5", "g8f6", "g7g6", "e7e5");
    candidates(line("b1c3"), "c7c5", "d7d5", "g8f6", "g7g6", "e7e5");
    candidates(line("g1f3"), "d7d5", "d7d5", "d7d5", "g8f6", "g7g6", "c7c5", "e7e6", "c7c6");
    candidates(line("b2b4"), "c7c5", "d7d5", "g8f6", "g7g6", "e7e6");
}

// Deleting a null pointer does nothing, so this may be called with the book off or twice. Clearing
// the flag lets a later switch-on build the table again.
void opening_book_free() {
    delete[] openings;
    openings = nullptr;
    enabled = false;
}
