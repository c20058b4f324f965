// "uci", "isready", "ucinewgame", "position".
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/require.h"
#include "moves/makemove.h"
#include "moves/movetext.h"
#include "search/async.h"
#include "search/transposition.h"
#include "uci/commands.h"
#include "uci/option_table.h"
#include "uci/uci.h"
#include "uci/version.h"
#include "uci/words.h"

// Answers the handshake and prepares the state a later search starts from. The two handshake
// answers only print and flush, touching neither board nor table. A new game empties the table but
// leaves curr_board alone. A position command overwrites curr_board from a FEN or the start
// position, then plays the listed moves on it, so nothing carries over from the previous position.
void uci_cmd_uci(int, char**) {
    // The defaults printed are the options' values at load, whatever
    // "setoption" has changed since.
    std::printf("id name talvik v");
    std::printf("%s", TALVIK_VERSION);
    std::printf("\nid author Kelvaro\n\n");
    for (const UciOption& option : UCI_OPTIONS) {
        if (option.type == UciOptionType::spin)
            std::printf("option name %s type spin default %d min %d max %d\n", option.name, option.default_value,
                        option.min, option.max);
        else
            std::printf("option name %s type check default %s\n", option.name, option.default_value ? "true" : "false");
    }
    std::printf("uciok\n");
    std::fflush(stdout);
}

void uci_cmd_isready(int, char**) {
    std::printf("readyok\n");
    std::fflush(stdout);
}

void uci_cmd_ucinewgame(int, char**) {
    // The table must not be cleared under a running search.
    search_stop_and_wait();
    transpositions_clear();
}

// Each text is checked against the position the moves before it left, so the order of argv
// matters.
void uci_play_moves(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const Move move = parsing_move_from_uci(argv[i]);
        // Code 0 is from a1 to a1, so "a1a1" is refused here.
        require(move != 0, "invalid move");
        // An illegal move would corrupt the position: refuse it.
        require(parsing_is_valid_move(curr_board, move), "illegal move %s\n", argv[i]);
        makemove_makef(curr_board, move);
    }
}

void uci_cmd_position(int argc, char** argv) {
    if (argc == 0) return;
    if (std::strcmp(argv[0], "fen") == 0) {
        char** fields = argv + 1;
        const int after = argc - 1;
        int moves_at = -1;
        // Seven words are enough: six FEN fields, then "moves" at index 6 at the latest.
        for (int i = 0; i < after && i < 7; ++i)
            if (std::strcmp(fields[i], "moves") == 0) {
                moves_at = i;
                break;
            }
        const int field_count = moves_at >= 0 ? moves_at : (after < 6 ? after : 6);
        *curr_board = parsing_from_fen_parts(fields, field_count);
        // With six fields, "moves" and "e2e4", after is 8 and moves_at is 6, which leaves 8 - 6 -
        // 1 = 1 move, at fields + 7.
        if (moves_at >= 0) uci_play_moves(after - moves_at - 1, fields + moves_at + 1);
    } else if (word_starts_with(argv[0], "startpos")) {
        *curr_board = parsing_from_fen(START_FEN);
        if (argc >= 3 && word_starts_with(argv[1], "moves")) uci_play_moves(argc - 2, argv + 2);
    }
}
