/*
 * Checks the opening book from the outside: its fixed content, switching it on and off, the
 * weighted draw, the limits on when it answers, and the errors that end the process. Expected
 * content stands in BOOK as move text, which after() replays into a Board whose hash must match
 * the slot's key. The book's table and its enabled flag are globals shared by the tests, so a test
 * that needs answers switches the book on first. used_slots() and direct reads of the table need
 * it switched on, since the pointer is null while it is off.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "opening/book.h"

#include "fatal_exit.h"
#include "state_guard.h"

namespace {

// The row's index in BOOK is the slot the position must occupy. Repeats in the candidates carry
// the weight: five d2d4 among eleven words give that move five chances in eleven.
struct BookLine {
    const char* moves;       // from the start position
    const char* candidates;  // in registration order, repeats written out
};

// Slot order: White's book, then Black's.
const BookLine BOOK[] = {
    {"", "d2d4 d2d4 d2d4 d2d4 d2d4 e2e4 e2e4 e2e4 g1f3 c2c4 g2g3"},
    {"d2d4 g8f6", "c2c4"},
    {"d2d4 d7d5", "c2c4"},
    {"d2d4 e7e6", "c2c4"},
    {"e2e4 c7c5", "g1f3"},
    {"e2e4 c7c5 g1f3 d7d6", "d2d4 d2d4 f1b5"},
    {"e2e4 e7e5", "g1f3"},
    {"e2e4 e7e6", "d2d4"},
    {"e2e4 c7c6", "d2d4"},
    {"e2e4 d7d5", "e4d5 e4d5 e4e5"},
    {"e2e4", "c7c5 c7c5 e7e5"},
    {"e2e4 c7c5 g1f3", "d7d6 d7d6 b8c6"},
    {"e2e4 c7c5 g1f3 d7d6 d2d4", "c5d4 c5d4 g8f6"},
    {"e2e4 c7c5 b1c3", "d7d6 b8c6 b8c6"},
    {"e2e4 e7e5 g1f3", "d7d6 b8c6 b8c6"},
    {"e2e4 e7e5 g1f3 b8c6 f1b5", "a7a6"},
    {"d2d4", "d7d5 g8f6 g8f6"},
    {"d2d4 d7d5 c2c4", "e7e6 e7e6 e7e6 e7e5"},
    {"d2d4 g8f6 g1f3", "g7g6 g7g6 c7c5"},
    {"c2c4", "g8f6 c7c5 c7c5 e7e6 e7e5 c7c6"},
    {"c2c4 c7c5 b1c3", "g7g6 g7g6 b8c6"},
    {"c2c4 c7c5 g1f3", "g7g6 g7g6 g8f6"},
    {"g2g3", "d7d5 d7d5 g8f6 g7g6 e7e5"},
    {"f2f4", "d7d5 d7d5 g8f6 g7g6 e7e5"},
    {"e2e3", "d7d5 d7d5 g8f6 g7g6 e7e5"},
    {"b1c3", "c7c5 d7d5 g8f6 g7g6 e7e5"},
    {"g1f3", "d7d5 d7d5 d7d5 g8f6 g7g6 c7c5 e7e6 c7c6"},
    {"b2b4", "c7c5 d7d5 g8f6 g7g6 e7e6"},
};

// Extraction skips runs of white space and yields no blank words, so text without words gives an
// empty vector. after() relies on that to return the start position with nothing played.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Plays the moves without testing their legality, so callers must pass legal ones. Each move also
// advances history_index, which the index-limit test depends on; two move orders can reach the
// same hash with different indices.
Board after(const std::string& moves) {
    Board board = parsing_from_fen(START_FEN);
    for (const std::string& m : words(moves)) makemove_makef(&board, parsing_move_from_uci(m.c_str()));
    return board;
}

// The return converts the local buffer to a std::string, so the text outlives the array.
std::string text(Move move) {
    char buffer[MOVE_TEXT_SIZE];
    parsing_move_to_text(move, buffer);
    return buffer;
}

// Counts the leading slots with a non-zero key and stops at the first zero one, which assumes that
// slots fill from the front without gaps. The capacity test comes first in the condition, so a
// full table ends the loop before a read past its end.
int used_slots() {
    int used = 0;
    while (used < BOOK_CAPACITY && opening::openings[used].key != 0) ++used;
    return used;
}

using BookTest = GuardedTest;

// The count is asserted before the loop, because slots 0 to 27 are then compared with the rows of
// BOOK by index.
TEST_F(BookTest, BuiltTableHoldsEveryLineInOrder) {
    opening_book_set_enabled(true);
    ASSERT_NE(opening::openings, nullptr);
    ASSERT_EQ(used_slots(), 28);
    for (int slot = 0; slot < 28; ++slot) {
        SCOPED_TRACE(BOOK[slot].moves);
        const Board board = after(BOOK[slot].moves);
        const BookEntry& entry = opening::openings[slot];
        EXPECT_EQ(entry.key, board_hash(&board));
        std::vector<std::string> got;
        for (int i = 0; i < entry.count; ++i) got.push_back(text(entry.moves[i]));
        // Comparing whole vectors checks order and repeats as well as membership. A table with the
        // right moves but one d2d4 too few would fail here.
        EXPECT_EQ(got, words(BOOK[slot].candidates));
    }
    // The loop above reads only as many moves as a slot's count says, so unused slots must hold a
    // count of zero as well as a zero key.
    for (int slot = 28; slot < BOOK_CAPACITY; ++slot) EXPECT_EQ(opening::openings[slot].count, 0);
}

// With no table built, a consultation must return the move code 0 and not search through the null
// pointer.
TEST_F(BookTest, OffByDefaultAndOffAnswersNothing) {
    const Board start = after("");
    EXPECT_FALSE(opening::enabled);
    EXPECT_EQ(opening::openings, nullptr);
    EXPECT_EQ(opening_book_consult(&start), 0);
}

TEST_F(BookTest, SwitchingOnTwiceBuildsOnceAndOffTwiceIsHarmless) {
    opening_book_set_enabled(true);
    BookEntry* first = opening::openings;
    opening_book_set_enabled(true);
    // The same address shows that the second switch-on kept the existing table. The slot count
    // then shows that the lines were not registered a second time on top of it.
    EXPECT_EQ(opening::openings, first);
    EXPECT_EQ(used_slots(), 28);
    opening_book_set_enabled(false);
    opening_book_set_enabled(false);
    EXPECT_EQ(opening::openings, nullptr);
    EXPECT_FALSE(opening::enabled);
    // After the table has been dropped, switching on must build a full one again; the consultation
    // below shows that it also answers.
    opening_book_set_enabled(true);
    EXPECT_EQ(used_slots(), 28);
    const Board board = after("e2e4 e7e5 g1f3 b8c6 f1b5");
    EXPECT_EQ(text(opening_book_consult(&board)), "a7a6");
}

TEST_F(BookTest, SingleCandidateIsAlwaysTheAnswer) {
    opening_book_set_enabled(true);
    const Board board = after("e2e4 e7e5 g1f3 b8c6 f1b5");
    // One candidate makes the draw rand() modulo 1, which is 0 for any random number, so this test
    // needs no seed.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(text(opening_book_consult(&board)), "a7a6");
}

// The draw is rand() modulo the count, so with a fixed seed the
// frequencies follow the repeats closely.
TEST_F(BookTest, RepeatsWeighTheDraw) {
    opening_book_set_enabled(true);
    struct Weights {
        const char* moves;
        std::map<std::string, int> weight;
    };
    const Weights cases[] = {
        {"", {{"d2d4", 5}, {"e2e4", 3}, {"g1f3", 1}, {"c2c4", 1}, {"g2g3", 1}}},
        {"d2d4 g8f6 g1f3", {{"g7g6", 2}, {"c7c5", 1}}},
    };
    for (const Weights& c : cases) {
        SCOPED_TRACE(c.moves);
        // Seeding inside the loop gives each case the same random sequence, whatever the cases
        // before it have drawn.
        std::srand(20240611);
        const Board board = after(c.moves);
        int total_weight = 0;
        for (const auto& [move, w] : c.weight) total_weight += w;
        // A thousand draws per unit of weight make the expected count 1000 times the weight. The
        // start position has total weight 11, so 11000 draws, with d2d4 expected 5000 times within
        // a tolerance of 500.
        const int draws = 1000 * total_weight;
        std::map<std::string, int> seen;
        for (int i = 0; i < draws; ++i) ++seen[text(opening_book_consult(&board))];
        // This must precede the loop below: seen[move] inserts a zero entry for a move never drawn
        // and would change the size. Equal sizes together with the loop's counts rule out moves
        // outside the expected set.
        EXPECT_EQ(seen.size(), c.weight.size());
        for (const auto& [move, w] : c.weight) EXPECT_NEAR(seen[move], 1000 * w, 100 * w) << move;
    }
}

TEST_F(BookTest, HistoryIndexLimit) {
    opening_book_set_enabled(true);
    const char* knight_dance = "g1f3 g8f6 f3g1 f6g8 ";
    // Ten moves from the set-up position still consult the book...
    const Board ten = after(std::string(knight_dance) + knight_dance + "e2e4 c7c5");
    // Two dances are eight moves and bring the knights home, so the two moves after them reach the
    // position of "e2e4 c7c5" with index 10 instead of 2.
    ASSERT_EQ(ten.history_index, 10);
    EXPECT_EQ(text(opening_book_consult(&ten)), "g1f3");
    // ...eleven do not, though the position is in the book.
    const Board eleven = after(std::string(knight_dance) + knight_dance + "e2e4 c7c5 g1f3");
    EXPECT_EQ(opening_book_consult(&eleven), 0);
    // The start position again after twelve moves: same key, too late.
    const Board twelve = after(std::string(knight_dance) + knight_dance + knight_dance);
    const Board start = after("");
    EXPECT_EQ(board_hash(&twelve), board_hash(&start));
    EXPECT_EQ(opening_book_consult(&twelve), 0);
    // Only the key counts: the same position set up from its FEN is found.
    Board fen = parsing_from_fen("rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    EXPECT_NE(opening_book_consult(&fen), 0);
    // Equal keys show that the eleven-move board was refused for its index, not because its
    // position was unknown.
    EXPECT_EQ(board_hash(&fen), board_hash(&eleven));
}

TEST_F(BookTest, PositionOutsideTheBookAnswersNothing) {
    opening_book_set_enabled(true);
    const Board board = after("a2a3");
    EXPECT_EQ(opening_book_consult(&board), 0);
}

TEST_F(BookTest, BadLinesEndTheProcess) {
    opening_book_set_enabled(true);
    Board start = after("");
    // The typed null ends the list of moves. The pattern is anchored at both ends, so the message
    // must be the whole output; e7e5 is refused here because White is to move.
    EXPECT_FATAL_EXIT(opening_moves_to_board(&start, "e7e5", static_cast<const char*>(nullptr)),
                      "^illegal move e7e5\n$");
    EXPECT_FATAL_EXIT(opening_register_multi(&start, "e2e5", static_cast<const char*>(nullptr)),
                      "^illegal move e2e5\n$");
    // The code 0 is never a legal move, so the legality test reports it first.
    EXPECT_FATAL_EXIT(opening_moves_to_board(&start, "a1a1", static_cast<const char*>(nullptr)),
                      "^illegal move a1a1\n$");
}

TEST_F(BookTest, TwentyFirstCandidateEndsTheProcess) {
    opening_book_set_enabled(true);
    const Board start = after("");
    // The start position holds 11 candidates; nine more fill it.
    for (int i = 0; i < 9; ++i) opening_register_multi(&start, "h2h3", static_cast<const char*>(nullptr));
    // The start position is the first line registered, hence slot 0. Its 11 candidates and nine
    // copies of h2h3 make 20, which shows that repeats use up room like new moves.
    EXPECT_EQ(opening::openings[0].count, 20);
    EXPECT_FATAL_EXIT(opening_register_multi(&start, "h2h3", static_cast<const char*>(nullptr)),
                      "^too many moves for this position, size=20\n$");
}

TEST_F(BookTest, FiftyFirstPositionEndsTheProcess) {
    opening_book_set_enabled(true);
    // Positions after a2a3 or a2a4 and any reply are not in the book.
    std::vector<Board> fresh;
    // Black has 20 replies to either first move. One first move would give only 20 positions,
    // short of the 23 needed: 22 to fill the slots after the 28 built-in ones, and one more to
    // overflow.
    for (const char* first : {"a2a3", "a2a4"}) {
        const Board board = after(first);
        MoveListEntry replies[MOVE_LIST_CAPACITY];
        const int count = movegen_generate_legal(&board, replies);
        for (int i = 0; i < count; ++i) fresh.push_back(after(std::string(first) + " " + text(entry_move(replies[i]))));
    }
    ASSERT_GE(fresh.size(), 23u);
    // The assertion returns from the lambda alone, so a position without legal moves is recorded
    // as a failure and never reaches moves[0].
    auto register_first_legal = [](const Board& board) {
        MoveListEntry moves[MOVE_LIST_CAPACITY];
        ASSERT_GT(movegen_generate_legal(&board, moves), 0);
        opening_register_multi(&board, text(entry_move(moves[0])).c_str(), static_cast<const char*>(nullptr));
    };
    for (int i = 0; i < 22; ++i) register_first_legal(fresh[i]);
    EXPECT_EQ(used_slots(), BOOK_CAPACITY);
    // A position already in the full table still takes candidates.
    opening_register_multi(&fresh[0], text(opening::openings[28].moves[0]).c_str(), static_cast<const char*>(nullptr));
    // fresh[0] took slot 28, the first one free, with one candidate. Registering that same move
    // again finds the slot by its key and raises the count to 2, so a full table refuses new
    // positions but not known ones.
    EXPECT_EQ(opening::openings[28].count, 2);
    EXPECT_FATAL_EXIT(register_first_legal(fresh[22]), "^book was full, size=50\n$");
}

}  // namespace
