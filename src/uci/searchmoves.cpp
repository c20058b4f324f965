#include "uci/searchmoves.h"

#include <cstring>

#include "moves/movegen.h"
#include "moves/movetext.h"
#include "uci/words.h"

int uci_go_words_before_searchmoves(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (word_is(argv[i], "searchmoves")) return i;
    return argc;
}

namespace {
// The legal move whose text is exactly text, or 0. Matching the text of
// the legal moves, rather than reading it as "position" does, makes a
// malformed word one more word to skip instead of a fatal error.
Move legal_move_named(const MoveListEntry* legal, int count, const char* text) {
    for (int i = 0; i < count; ++i) {
        char name[MOVE_TEXT_SIZE];
        parsing_move_code_to_text(entry_move(legal[i]), name);
        if (std::strcmp(name, text) == 0) return entry_move(legal[i]);
    }
    return 0;
}
}  // namespace

RootMoves uci_read_searchmoves(const Board* board, char** texts, int n) {
    MoveListEntry legal[MOVE_LIST_CAPACITY];
    const int count = movegen_generate_legal(board, legal);
    RootMoves root;
    // Each move is taken once, so the list never outgrows the legal moves.
    for (int i = 0; i < n; ++i) {
        const Move move = legal_move_named(legal, count, texts[i]);
        if (move != 0 && !search_root_listed(root, move)) root.moves[root.count++] = move;
    }
    return root;
}
