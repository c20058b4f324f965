/*
 * Follows a `searchmoves` list from the words of a go command to the search result. The words are
 * first split from the rest of the command and read into a `RootMoves`, which then filters the
 * generated move list and finally limits a real search. The last test also looks at the
 * transposition table, state shared between searches, so it resets that state between its two
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "search/iterative.h"
#include "search/root_moves.h"
#include "search/transposition.h"
#include "uci/searchmoves.h"

#include "state_guard.h"

namespace {
using RootMovesTest = GuardedTest;

Move mv(const char* text) { return parsing_move_from_uci(text); }

std::vector<std::string> texts_of(const RootMoves& root) {
    // Turning codes back into text lets a failed comparison print readable moves.
    std::vector<std::string> texts;
    for (int i = 0; i < root.count; ++i) {
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(root.moves[i], text);
        texts.emplace_back(text);
    }
    return texts;
}

// `words` is taken by value because the reader wants writable `char*` arguments; the pointers in
// `argv` point into this copy, which lives until the function returns.
RootMoves read(const char* fen, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    const Board board = parsing_from_fen(fen);
    return uci_read_searchmoves(&board, argv.data(), static_cast<int>(argv.size()));
}

// White can castle both ways, promote on b8 and take en passant on d6.
constexpr const char* RICH = "4k3/1P6/8/3pP3/8/8/8/R3K2R w KQ d6 0 1";
}  // namespace

// The result keeps the order in which moves were first named: a1a2, a1a2, h1h2, a1a2 gives a1a2,
// h1h2. A bad word is dropped without ending the list, so e5e6 after "zz" still counts.
TEST_F(RootMovesTest, ReadsTheLegalMovesListedEachOnceAndSkipsEveryOtherWord) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {}},
        {{"e1g1", "e1c1", "b7b8n", "e5d6"}, {"e1g1", "e1c1", "b7b8n", "e5d6"}},
        {{"a1a2", "a1a2", "h1h2", "a1a2"}, {"a1a2", "h1h2"}},
        // Malformed, illegal, a promotion without its piece, one with an
        // unknown or capital letter, castling through the king's own text,
        // a move of the other side, extra letters, the word itself again.
        {{"zz", "", "e1e9", "b7b8", "b7b8k", "b7b8Q", "e1h1", "d5d4", "e5e6q", "a1a2x", "searchmoves", "E1G1"}, {}},
        {{"zz", "e5e6", "e1e2"}, {"e5e6", "e1e2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts_of(read(RICH, c.words)), c.expected) << ::testing::PrintToString(c.words);
}

TEST_F(RootMovesTest, TheDecisionWordsEndAtTheFirstSearchmoves) {
    std::string words[] = {"depth", "8", "searchmoves", "a2a3", "searchmoves", "h2h3"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(),
                    words[3].data(), words[4].data(), words[5].data()};
    // The result is the index of the first `searchmoves`, or the full count if there is none. The
    // second call sees just "depth 8" and gives 2; the third starts on the word itself and gives
    // 0.
    EXPECT_EQ(uci_go_words_before_searchmoves(6, argv), 2);
    EXPECT_EQ(uci_go_words_before_searchmoves(2, argv), 2);
    EXPECT_EQ(uci_go_words_before_searchmoves(4, argv + 2), 0);
    // One word is a letter short and one a letter long, so a prefix comparison would be caught.
    std::string near[] = {"searchmove", "searchmovesx"};
    char* near_argv[] = {near[0].data(), near[1].data()};
    EXPECT_EQ(uci_go_words_before_searchmoves(2, near_argv), 2);
}

TEST_F(RootMovesTest, RestrictingKeepsTheListedMovesInTheirOrderOrTheWholeList) {
    const Board board = parsing_from_fen(START_FEN);
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const uint8_t all = movegen_generate_legal(&board, list);
    // Sixteen pawn moves and four knight moves.
    ASSERT_EQ(all, 20);
    EXPECT_EQ(search_restrict_root(ALL_ROOT_MOVES, list, all), all);

    RootMoves root;
    root.moves[root.count++] = mv("h2h3");
    root.moves[root.count++] = mv("a2a3");
    MoveListEntry restricted[MOVE_LIST_CAPACITY];
    // Restricting works in place, so it gets a copy and `list` stays as the reference for the
    // order.
    std::copy(list, list + all, restricted);
    const uint8_t kept = search_restrict_root(root, restricted, all);
    // Must stop the test on failure, since the entries 0 and 1 are read below.
    ASSERT_EQ(kept, 2);
    // The generator's order, not the list's.
    const int a_at = std::find(list, list + all, mv("a2a3")) - list;
    // The positions are looked up so that the test does not depend on which of the two moves the
    // generator puts first.
    const int h_at = std::find(list, list + all, mv("h2h3")) - list;
    EXPECT_EQ(entry_move(restricted[0]), a_at < h_at ? mv("a2a3") : mv("h2h3"));
    EXPECT_EQ(entry_move(restricted[1]), a_at < h_at ? mv("h2h3") : mv("a2a3"));

    // No listed move among the list's: the list stays whole and unchanged.
    RootMoves foreign;
    // A black move, which cannot be in White's list.
    foreign.moves[foreign.count++] = mv("e7e5");
    std::copy(list, list + all, restricted);
    EXPECT_EQ(search_restrict_root(foreign, restricted, all), all);
    EXPECT_TRUE(std::equal(list, list + all, restricted));
}

TEST_F(RootMovesTest, ARestrictedSearchPlaysAListedMoveAndStoresNothingUnderTheRoot) {
    const Board board = parsing_from_fen(START_FEN);
    const Move free_choice = search_iterative(&board, 5, false);
    // If the free search chose a2a3 by itself, the restricted result below would prove nothing.
    ASSERT_NE(free_choice, mv("a2a3"));
    ASSERT_NE(transpositions_probe(board_hash(&board)), nullptr);

    // Without the reset, the root entry just found could still be there and the null probe below
    // would be meaningless.
    state_guard_reset();
    RootMoves root;
    root.moves[root.count++] = mv("a2a3");
    const Move restricted = search_iterative_run(&board, 5, search_quiet_reporter, false, root);
    EXPECT_EQ(restricted, mv("a2a3"));
    EXPECT_EQ(transpositions_probe(board_hash(&board)), nullptr) << "no entry under the root's key";
    // Below the root the search stores as always.
    Board after = board;
    // The move is made on a copy, whose hash is then the key of the position one move below the
    // root.
    makemove_makef(&after, mv("a2a3"));
    EXPECT_NE(transpositions_probe(board_hash(&after)), nullptr);
}
