// Developer commands: "d", "info", "do", "perft", "test", "bench", "pf".
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/output_lock.h"
#include "board/require.h"
#include "moves/makemove.h"
#include "moves/movetext.h"
#include "moves/perft.h"
#include "search/async.h"
#include "search/iterative.h"
#include "selftest/eval_suite.h"
#include "selftest/perft_suite.h"
#include "selftest/search_suite.h"
#include "uci/commands.h"
#include "uci/uci.h"
#include "uci/words.h"

void uci_cmd_d(int, char**) { parsing_printboard(curr_board); }

void uci_cmd_info(int, char**) { std::printf("info nodes %llu\n", static_cast<unsigned long long>(node_count.load())); }

void uci_cmd_do(int argc, char** argv) {
    if (argc > 0) {
        uci_play_moves(argc, argv);
        return;
    }
    // A search that only "stop" ends would never deliver its move while we
    // wait here, since "stop" could not be read.
    if (search_waits_for_stop()) {
        std::printf("info string do: search still running, send stop first\n");
        std::fflush(stdout);
        return;
    }
    if (!currmove.valid()) return;
    MoveFuture pending = currmove;
    currmove = MoveFuture();
    const Move move = pending.get();
    search_wait();
    // The pending move belongs to the position the search started from; a
    // "position" since then may have replaced it.
    if (move != 0) {
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(move, text);
        require(parsing_is_valid_move(curr_board, move), "illegal move %s\n", text);
    }
    makemove_makef(curr_board, move);
}

void uci_cmd_perft(int argc, char** argv) {
    long long depth = 1;
    if (argc > 0) {
        require(argv[0][0] >= '0' && argv[0][0] <= '9', "'%s' was not a digit\n", argv[0]);
        depth = std::strtoll(argv[0], nullptr, 10);
    }
    if (depth > PERFT_MAX_DEPTH) {
        // Deeper walks would overrun the history ring and the stack.
        std::printf("info string perft depth %d is above the limit 64\n",
                    depth > INT_MAX ? INT_MAX : static_cast<int>(depth));
        std::fflush(stdout);
        return;
    }
    perft(curr_board, static_cast<int>(depth), true);
    std::fflush(stdout);
}

void uci_cmd_test(int argc, char** argv) {
    if (argc == 0) return;
    if (word_starts_with(argv[0], "all")) {
        // The suites share the table, the killers and the flags with the search.
        search_stop_and_wait();
        testsuite_perft();
        testsuite_search(1);
    } else if (argv[0][0] == 'e') {
        const OutputLock answer;
        testuite_eval();
    } else if (argv[0][0] == 's') {
        search_stop_and_wait();
        testsuite_search(argc > 1 ? static_cast<int>(std::strtoll(argv[1], nullptr, 10)) : 1);
    } else if (argv[0][0] == 'p') {
        const OutputLock answer;
        testsuite_perft();
    }
    std::fflush(stdout);
}

void uci_cmd_bench(int, char**) {
    search_stop_and_wait();
    testsuite_search(3);
    std::fflush(stdout);
}

void uci_cmd_pf(int argc, char** argv) { *curr_board = parsing_from_fen_parts(argv, argc < 6 ? argc : 6); }
