// Program entry: start-up tables, the command-line modes and the command loop.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "board/board.h"
#include "board/require.h"
#include "board/zobrist.h"
#include "moves/attacks.h"
#include "opening/book.h"
#include "search/async.h"
#include "search/reporter.h"
#include "search/timers.h"
#include "search/transposition.h"
#include "uci/epd.h"
#include "uci/output.h"
#include "uci/process_setup.h"
#include "uci/uci.h"
#include "uci/version.h"
#ifdef __EMSCRIPTEN__
#include "uci/web_input.h"
#endif

namespace {
void print_startup() {
    std::printf(R"( _____  _    _   __     _____ _  __
|_   _|/ \  | |  \ \   / /_ _| |/ /
  |_| /_/\_\|___| \_\_/ /___|_|\_\

)");
    std::printf("Talvik chess engine by Kelvaro (v");
    std::printf("%s", TALVIK_VERSION);
    std::printf(")\n");
    std::fflush(stdout);
}

// The command-line forms; the commands themselves are the manual's.
void print_usage() {
    std::printf(
        "usage: talvik                          reads UCI commands on standard input\n"
        "       talvik -v                       prints the lines above and exits\n"
        "       talvik --epd ms rounds file...  scores the engine on EPD files, ms per position\n"
        "       talvik -h | --help              prints this text and exits\n"
        "The commands, options and answers are described in the manual page talvik(6).\n");
    std::fflush(stdout);
}

void release_all() {
    // No search or timer may outlive the tables it reads. An ageing pass
    // under way is cut short: its table is about to go.
    transpositions_quit();
    search_stop_and_wait();
    timers_cancel_all();
    delete curr_board;
    curr_board = nullptr;
    curr_tokens.clear();
    curr_tokens.shrink_to_fit();
    opening_book_free();
    transpositions_free();
    process_teardown();
}
}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    require_set_fail_handler(web_input_fatal_exit);
#endif
    process_setup();
    attacks_init();
    zobrist_init();
    search_set_printing_reporter(uci_printing_reporter);
    if (!transpositions_init()) {
        std::printf("info string hash size %ld MiB could not be allocated\n", TT_DEFAULT_MIB);
        std::fflush(stdout);
        process_teardown();
        return 1;
    }
    curr_board = new Board();
    curr_tokens.reserve(512);
    print_startup();

    if (argc > 1 && std::strcmp(argv[1], "-v") == 0) {
        release_all();
        return 0;
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_usage();
        release_all();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--epd") == 0) {
        const int status = epd_run(argc, argv);
        release_all();
        return status;
    }

    char initial[] = "position startpos";
    uci_handlecommand(initial);
    std::string line;
#ifdef __EMSCRIPTEN__
    while (web_input_next_line(line)) {
#else
    while (std::getline(std::cin, line)) {
#endif
        if (!uci_handlecommand(line.data())) break;
    }
    release_all();
    return 0;
}
