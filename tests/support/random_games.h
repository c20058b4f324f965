#pragma once
// Positions along random legal games from the start position, for tests and
// benchmarks that want many ordinary positions.
#include <random>
#include <vector>

#include "board/fen.h"
#include "moves/makemove.h"
#include "moves/movegen.h"

// Every position reached, in order; captures are preferred half of the time
// so that the games thin out into endgames.
inline std::vector<Board> random_game_positions(unsigned seed, int games, int plies) {
    std::mt19937 rng(seed);
    std::vector<Board> out;
    for (int g = 0; g < games; ++g) {
        Board b = parsing_from_fen(START_FEN);
        for (int ply = 0; ply < plies; ++ply) {
            MoveListEntry list[MOVE_LIST_CAPACITY];
            const int n = movegen_generate_legal(&b, list);
            if (n == 0) break;
            int pick = static_cast<int>(rng() % n);
            if (rng() & 1)
                for (int i = 0; i < n; ++i)
                    if (b.mailbox[move_to(entry_move(list[(pick + i) % n]))] != no_piece) {
                        pick = (pick + i) % n;
                        break;
                    }
            makemove_makef(&b, entry_move(list[pick]));
            out.push_back(b);
        }
    }
    return out;
}
