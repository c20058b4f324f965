// The search commands.
//
// +-----------+-------------------------------------------+-----------------------+
// | command   | answer                                    | during a search       |
// +-----------+-------------------------------------------+-----------------------+
// | go        | "bestmove" from the book, the one legal   | stops the running     |
// |           | move, or the search it starts (its own    | search and waits for  |
// |           | "info" lines and "bestmove"); the words   | its "bestmove" first  |
// |           | after "searchmoves" restrict the root     |                       |
// | stop      | nothing itself; the search prints its     | yes                   |
// |           | "bestmove"                                |                       |
// | ponderhit | nothing itself; arms the clock of the     | yes (that is its use) |
// |           | ponder search                             |                       |
// +-----------+-------------------------------------------+-----------------------+
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "moves/makemove.h"
#include "opening/book.h"
#include "search/async.h"
#include "time_management/time_manager.h"
#include "uci/commands.h"
#include "uci/output.h"
#include "uci/searchmoves.h"
#include "uci/uci.h"
#include "uci/words.h"

namespace {

// The root moves of the last "go", for the "ponderhit" of its ponder search.
RootMoves searched_root;

bool begins_with_digit(const char* argument) { return std::isdigit(static_cast<unsigned char>(argument[0])) != 0; }

// "go infinite" and "go ponder" must not answer before "stop" or
// "ponderhit", so an instant book move is no answer for them.
bool book_may_answer(int argc, char** argv) {
    if (argc > 0 && word_starts_with(argv[0], "infinite")) return false;
    for (int i = 0; i < argc; ++i)
        if (word_is(argv[i], "ponder")) return false;
    return true;
}

Move book_reply_after(Move move) {
    const ScopedMove played(curr_board, move);
    return opening_book_consult(curr_board);
}

// Answers from the book when it is on and knows the position (within the
// first moves after the set-up); false otherwise.
bool answer_from_book() {
    const Move move = opening_book_consult(curr_board);
    if (move == 0) return false;
    currmove = move_now(move);
    const Move reply = book_reply_after(move);
    parsing_printbestmove(move, reply);
    return true;
}

MoveFuture start_search(int argc, char** argv, const RootMoves& root) {
    if (argc == 0) return search_async_time(curr_board, 1000, true, root);
    if (argc == 2 && word_is(argv[0], "depth") && begins_with_digit(argv[1])) {
        const auto depth = static_cast<uint8_t>(std::strtoll(argv[1], nullptr, 10));
        return search_async_depth(curr_board, depth, true, SearchHold::none, false, root);
    }
    if (word_starts_with(argv[0], "infinite"))
        return search_async_depth(curr_board, 128, true, SearchHold::until_stop, false, root);
    const bool fixed_time = argc == 2 && begins_with_digit(argv[1]) &&
                            (word_starts_with(argv[0], "movetime") || word_starts_with(argv[0], "time"));
    if (fixed_time)
        return search_async_time(curr_board, static_cast<int32_t>(std::strtoll(argv[1], nullptr, 10)), true, root);
    return time_management_parse_uci(curr_board, argv, argc, root);
}

}  // namespace

void uci_cmd_go(int argc, char** argv) {
    // One "bestmove" per "go": a search still running answers for its own
    // position before this one starts, and the clock state is clean again.
    search_stop_and_wait();
    // The words from "searchmoves" on are moves; the search is chosen by the
    // words before it alone.
    const int n = uci_go_words_before_searchmoves(argc, argv);
    const int listed = n < argc ? n + 1 : argc;
    searched_root = uci_read_searchmoves(curr_board, argv + listed, argc - listed);
    // The book knows nothing of the listed moves: a list is answered by a search.
    if (searched_root.count == 0 && book_may_answer(n, argv) && answer_from_book()) return;
    currmove = start_search(n, argv, searched_root);
}

void uci_cmd_stop(int, char**) {
    // Only a running search is asked to stop: a flag left set would cut the
    // first iteration of whatever searches next. Waiting for its end puts
    // its "bestmove" before the answer to any later command.
    search_stop_and_wait();
}

void uci_cmd_ponderhit(int, char**) {
    // Only the ponder search of a "go ponder", running or holding its
    // answer, takes a "ponderhit", with the Ponder option on as off. During
    // "go infinite", after the ponder search has answered or with nothing
    // running it does nothing: a "bestmove" that no "go" asked for could be
    // played by the interface.
    if (!search_is_pondering()) return;
    // A ponder search that has run out of iterations is only waiting to be
    // told: it answers now, with no clock left armed behind it.
    if (search_release_if_finished()) return;
    time_management_ponderhit(curr_board, searched_root);
}
