#pragma once
// Making and taking back moves, with hash, rights, en passant, clock and
// incremental scores kept exact. Make recomputes the derived knowledge;
// take-back does not.
#include "board/board.h"

// Makes a legal move of colour c, the side to move.
template <color c>
void makemove_make(Board* board, Move move);

// Takes back the last move made; c is the side to move after that move.
template <color c>
void makemove_takeback(Board* board, Move move);

// Makes a move for the side to move; the code 0 is fatal ("invalid move").
void makemove_makef(Board* board, Move move);

// Makes a move for the side to move for the life of the scope, then takes it
// back and recomputes the derived knowledge of the restored position. For
// callers off the hot path that look at the position after one move (the
// principal variation, the ponder move, the book's reply); the searches pair
// their make and take-back explicitly. The code 0 is fatal, as for makemove_makef.
class ScopedMove {
  public:
    ScopedMove(Board* board, Move move);
    ~ScopedMove();
    ScopedMove(const ScopedMove&) = delete;
    ScopedMove& operator=(const ScopedMove&) = delete;

  private:
    Board* board_;
    Move move_;
};
