// Making and taking back moves: the single rules (en passant, castling,
// rights, promotions, the clock), and walks over the move trees of hard
// positions that check every incremental field against a fresh count at
// every node and the whole record after every take-back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "eval/piece_tables.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"

#include "board_check.h"
#include "fatal_exit.h"
#include "test_positions.h"

namespace {

using MakemoveTest = ::testing::Test;

// The text is read without a board, so the code can hold only what the text says. That a king step
// is castling or a pawn step is en passant has to be found from the position when the move is
// made.
Move mv(const char* text) { return parsing_move_from_uci(text); }

// The writer stops after the halfmove clock, so expected strings compared with this result carry
// five fields and no move number.
std::string to_fen(const Board& b) {
    char out[FEN_BUFFER_SIZE];
    parsing_to_fen(&b, out);
    return out;
}

void play(Board* b, const char* text) { makemove_makef(b, mv(text)); }

// The template argument is the side to move now, the opponent of the one who made the move: after
// White's e5f6 Black is to move and the black form runs. The text must name the last move played.
void take_back(Board* b, const char* text) {
    if (b->side_to_move == white) makemove_takeback<white>(b, mv(text));
    else makemove_takeback<black>(b, mv(text));
}

// What is wrong with the incremental state of b, or "" when nothing is.
// Make recomputes the derived knowledge: it must describe the placement.
std::string node_fault(const Board* b) {
    // The derived knowledge is looked at only when the basic state has no fault, so the message
    // names the first cause and not what follows from it.
    const std::string fault = board_check_fault(*b);
    return fault.empty() ? board_check_stale_knowledge(*b) : fault;
}

// Makes every move to the given depth, checking each new node and each
// take-back; stops at the first fault, which names the path to it.
template <color c>
uint64_t checked_walk(Board* b, int depth, std::string& path, std::string& fault) {
    // Works because the two colours have the values 0 and 1.
    constexpr color o = color(1 - c);
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int n = movegen_generate<c, true>(b, list);
    uint64_t leaves = 0;
    // The fault is shared by all levels of the recursion, so once it is set each loop on the way
    // up ends too.
    for (int i = 0; i < n && fault.empty(); ++i) {
        const Move m = entry_move(list[i]);
        // Code 0 stands for no move, and makemove_makef ends the process on it. Reporting it here
        // keeps the path that led to it.
        if (m == 0) {
            fault = "the code 0 in the list after" + path;
            break;
        }
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(m, text);
        // The length is kept so that the text added for this move can be cut off again. With "
        // e2e4" on the path, a reply makes it 10 characters long, and the resize at the end of the
        // loop brings it back to 5.
        const size_t path_length = path.size();
        path += std::string(" ") + text;

        const Board before = *b;
        makemove_make<c>(b, m);
        std::string f = node_fault(b);
        // Asked only when the first check found nothing, so that an earlier finding is not
        // overwritten.
        if (f.empty() && b->side_to_move != o) f = "side to move not passed on";
        if (!f.empty()) fault = "after" + path + ": " + f;
        // At depth 1 each move counts as one leaf; above that the counts of the subtrees are
        // added. If a fault is already set, the deeper call returns 0 without making a move, so
        // the take-back below still meets the position it belongs to.
        leaves += depth > 1 ? checked_walk<o>(b, depth - 1, path, fault) : 1;
        makemove_takeback<o>(b, m);
        f = board_check_difference(before, *b, depth);
        // A fault found deeper down is kept, since a wrong board after this take-back may just be
        // its consequence.
        if (!f.empty() && fault.empty()) fault = "take-back of" + path + " changed the " + f;
        path.resize(path_length);
    }
    return leaves;
}

struct WalkCase {
    const char* label;
    const char* fen;
    int depth;
    // Leaf nodes at exactly the given depth; compared only when the walk runs to that depth
    // without a fault.
    uint64_t leaves;
};

// Positions and counts of the perft suite, chosen for castling, promotions,
// en passant and pins.
const WalkCase WALK_CASES[] = {
    {"kiwi", KIWI_FEN, 3, 97862},
    {"carnage", CARNAGE_FEN, 4, 422333},
    {"carnage inversed", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
    {"promo", "rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR w KQkq - 0 5", 3, 28885},
    {"many promotions", "1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1", 4, 143159},
    {"enpassant 2", "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - b3 0 23", 3, 56661},
    {"enpassant pinned", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
    {"pinned pawns 2", "8/8/8/3k4/2p1pP2/1Q1N4/1K4B1/8 b - f3", 4, 33411},
    {"castling opportunities", "r3k2r/1ppb1ppp/p1n1pq2/3p4/P1PPn3/3BPN2/PB1Q1PPP/R3K2R w KQkq - 2 12", 3, 63031},
    {"bugsy", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
};

TEST_F(MakemoveTest, EveryNodeOfTheWalksMatchesAFreshCount) {
    // Under the sanitizers one ply less: the same rules, a smaller tree.
    const char* sanitized = std::getenv("TALVIK_SANITIZED");
    // The pointer is tested first because getenv gives null for an unset variable, which strcmp
    // must not receive. Values other than exactly "1" leave the full depth.
    const bool shorter = sanitized && std::strcmp(sanitized, "1") == 0;
    for (const WalkCase& c : WALK_CASES) {
        SCOPED_TRACE(c.label);
        Board b = parsing_from_fen(c.fen);
        // A faulty starting position would make every later finding meaningless, so this ends the
        // whole test, remaining cases included.
        ASSERT_EQ(node_fault(&b), "") << "as read";
        std::string path, fault;
        // The depths in the table are 3 and 4, so the shorter run still makes 2 or 3 plies.
        const int depth = shorter ? c.depth - 1 : c.depth;
        const uint64_t leaves = b.side_to_move == white ? checked_walk<white>(&b, depth, path, fault)
                                                        : checked_walk<black>(&b, depth, path, fault);
        EXPECT_EQ(fault, "");
        // A shortened or interrupted walk has counted a different set of leaves, so its number
        // says nothing about the table's.
        if (!shorter && fault.empty()) {
            EXPECT_EQ(leaves, c.leaves);
        }
    }
}

TEST_F(MakemoveTest, DoublePushWithoutCapturer) {
    Board b = parsing_from_fen(START_FEN);
    play(&b, "e2e4");
    const Board want = parsing_from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(board_hash(&b), board_hash(&want));
    // No black pawn stands on d4 or f4, so the square e3 is not recorded. Recording it would also
    // put its key into the hash and break the match with the FEN that has "-" there.
    EXPECT_EQ(board_current(&b).en_passant, 0u);
    EXPECT_EQ(board_current(&b).halfmove_clock, 0);
    EXPECT_EQ(board_current(&b).captured, no_piece);
    EXPECT_EQ(b.history_index, 1);
}

TEST_F(MakemoveTest, EnPassantCaptureAndTakeBack) {
    Board b = parsing_from_fen(START_FEN);
    // The last push lands on f5 beside the white pawn on e5, so this time the square behind it is
    // recorded.
    for (const char* m : {"e2e4", "d7d5", "e4e5", "f7f5"}) play(&b, m);
    EXPECT_EQ(board_current(&b).en_passant, square_bb(45));  // f6
    const Board want = parsing_from_fen(EN_PASSANT_FEN);
    EXPECT_EQ(board_hash(&b), board_hash(&want));
    // The comparison with the FEN would still hold if the keys changed for both boards; the fixed
    // number would not.
    EXPECT_EQ(board_hash(&b), 11790822348309701952ull);

    const Board before = b;
    play(&b, "e5f6");
    // The captured pawn stands one rank behind the target square: 45 - 8 = 37.
    EXPECT_EQ(b.mailbox[37], no_piece);  // f5
    EXPECT_EQ(b.sides[black].pieces[pawn] & square_bb(37), 0u);
    EXPECT_EQ(b.sides[black].material, before.sides[black].material - 90);
    // The field stays empty although a pawn has left the board, so a take-back cannot learn of an
    // en-passant capture from it.
    EXPECT_EQ(board_current(&b).captured, no_piece);
    EXPECT_EQ(to_fen(b), "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0");
    EXPECT_EQ(node_fault(&b), "");
    take_back(&b, "e5f6");
    EXPECT_EQ(board_check_difference(before, b, 1), "");
    EXPECT_EQ(b.mailbox[37], pawn);
}

struct CastleCase {
    const char* fen;
    const char* move;
    int rook_from, rook_to;
    const char* written;  // FEN after the move
};

// Castling is neither a pawn move nor a capture, so the clock goes from 3 to 4. Both rights of the
// mover end, whichever side was castled to.
const CastleCase CASTLE_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 1", "e1g1", 7, 5, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 4"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 1", "e1c1", 0, 3, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 4"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 1", "e8g8", 63, 61, "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 4"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 1", "e8c8", 56, 59, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 4"},
};

TEST_F(MakemoveTest, CastlingMovesTheRook) {
    for (const CastleCase& c : CASTLE_CASES) {
        SCOPED_TRACE(c.move);
        Board b = parsing_from_fen(c.fen);
        const Board before = b;
        // Read before the move is played, because playing it passes the turn to the other side.
        const int mover = b.side_to_move;
        const Move m = mv(c.move);
        play(&b, c.move);
        EXPECT_EQ(to_fen(b), c.written);
        EXPECT_EQ(b.mailbox[c.rook_to], rook);
        EXPECT_EQ(b.mailbox[c.rook_from], no_piece);
        // The middle-game sum changes by the king's and the rook's table steps.
        const auto& mg = *MG_PIECETABLE[mover];
        // For e1g1 this is the king's step from 4 to 6 plus the rook's from 7 to 5. A rook moved
        // on the board but not in the sum would show here.
        const int change = mg[king][move_to(m)] - mg[king][move_from(m)] + mg[rook][c.rook_to] - mg[rook][c.rook_from];
        EXPECT_EQ(b.sides[mover].psqt_mg, before.sides[mover].psqt_mg + change);
        EXPECT_EQ(node_fault(&b), "");
        take_back(&b, c.move);
        EXPECT_EQ(board_check_difference(before, b, 1), "");
        EXPECT_EQ(board_current(&b).castling, board_current(&before).castling);
    }
}

struct RightsCase {
    const char* fen;
    const char* move;
    const char* rights;  // castling field written after the move
};

const RightsCase RIGHTS_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a2", "Kkq"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h5", "Qkq"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", "kq"},
    // Taking the rook on its home square ends that right only.
    {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2h8", "KQq"},
    // The rook takes the rook: both corners lose their right.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", "Kk"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8d8", "KQ"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "h8h1", "Qq"},
};

TEST_F(MakemoveTest, CastlingRightsEnd) {
    for (const RightsCase& c : RIGHTS_CASES) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Board b = parsing_from_fen(c.fen);
        play(&b, c.move);
        const std::string fen = to_fen(b);
        // The inner search finds the first blank and the outer one the second, so the text
        // compared starts at the castling field. One character more than the rights is taken, so
        // that "Kk" cannot pass for "Kkq": the blank has to follow.
        EXPECT_EQ(fen.substr(fen.find(' ', fen.find(' ') + 1) + 1, std::strlen(c.rights) + 1),
                  std::string(c.rights) + " ");
        EXPECT_EQ(node_fault(&b), "");
    }
}

struct PromotionCase {
    const char* fen;
    const char* move;
    int own_material, own_phase;      // change for the mover
    int their_material, their_phase;  // change for the opponent
};

// The mover gains the new piece and loses the pawn: 950 - 90 = 860 for a queen, 510 - 90 = 420 for
// a rook, 320 - 90 = 230 for a bishop, 318 - 90 = 228 for a knight. A pawn has no phase, so the
// phase rises by the new piece's full value. A rook taken on the way costs the opponent 510 and 2.
const PromotionCase PROMOTION_CASES[] = {
    {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8q", 860, 4, 0, 0},
    {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8r", 420, 2, 0, 0},
    {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8b", 230, 1, 0, 0},
    {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8n", 228, 1, 0, 0},
    {"3r4/4P3/8/8/8/8/8/k3K3 w - -", "e7d8q", 860, 4, -510, -2},
    {"k3K3/8/8/8/8/8/4p3/3R4 b - -", "e2d1n", 228, 1, -510, -2},
};

TEST_F(MakemoveTest, PromotionScores) {
    for (const PromotionCase& c : PROMOTION_CASES) {
        SCOPED_TRACE(c.move);
        Board b = parsing_from_fen(c.fen);
        const Board before = b;
        // Fixed before the move, since the side to move changes with it and both differences need
        // the same two sides.
        const int us = b.side_to_move, them = 1 - us;
        play(&b, c.move);
        EXPECT_EQ(b.sides[us].material - before.sides[us].material, c.own_material);
        EXPECT_EQ(b.sides[us].phase - before.sides[us].phase, c.own_phase);
        EXPECT_EQ(b.sides[them].material - before.sides[them].material, c.their_material);
        EXPECT_EQ(b.sides[them].phase - before.sides[them].phase, c.their_phase);
        EXPECT_EQ(b.mailbox[move_to(mv(c.move))], move_promotion(mv(c.move)));
        EXPECT_EQ(node_fault(&b), "");
        take_back(&b, c.move);
        EXPECT_EQ(board_check_difference(before, b, 1), "");
    }
}

TEST_F(MakemoveTest, HalfmoveClock) {
    // Starts one below the largest value a byte holds, so that the first two quiet moves reach the
    // limit and pass it.
    Board b = parsing_from_fen("4k3/4p3/8/8/8/8/8/R3K3 w - - 254 1");
    play(&b, "a1a2");
    EXPECT_EQ(board_current(&b).halfmove_clock, 255);
    play(&b, "e8d8");
    EXPECT_EQ(board_current(&b).halfmove_clock, 0);  // a byte: 255 + 1 wraps
    play(&b, "a2a3");
    EXPECT_EQ(board_current(&b).halfmove_clock, 1);
    play(&b, "e7e6");  // pawn move
    EXPECT_EQ(board_current(&b).halfmove_clock, 0);
    play(&b, "a3a4");
    play(&b, "d8d7");
    play(&b, "a4e4");
    // Three quiet moves since the pawn move; the king's step to e7 makes it 4 before the capture
    // sets it back.
    EXPECT_EQ(board_current(&b).halfmove_clock, 3);
    play(&b, "d7e7");
    play(&b, "e4e6");  // capture
    EXPECT_EQ(board_current(&b).halfmove_clock, 0);
    EXPECT_EQ(board_current(&b).captured, pawn);
    // Nine plies have been played and Black is to move, but the root side stays the one read from
    // the FEN.
    EXPECT_EQ(b.root_side, white);
}

TEST_F(MakemoveTest, NoMoveIsRefused) {
    Board b = parsing_from_fen(START_FEN);
    EXPECT_FATAL_EXIT(makemove_makef(&b, 0), ::testing::Eq(std::string("invalid move\n")));
}

}  // namespace

// Inside its scope a scoped move shows the position after the move; after
// it the Board is as before, derived knowledge included, for every move of
// the walk positions (castling, en passant, promotions, pins).
TEST_F(MakemoveTest, ScopedMoveRestoresTheBoardAndItsKnowledge) {
    for (const WalkCase& c : WALK_CASES) {
        Board b = parsing_from_fen(c.fen);
        const Board before = b;
        MoveListEntry list[MOVE_LIST_CAPACITY];
        const int n = movegen_generate_legal(&b, list);
        for (int i = 0; i < n; ++i) {
            const Move m = entry_move(list[i]);
            char text[MOVE_TEXT_SIZE];
            parsing_move_to_text(m, text);
            SCOPED_TRACE(std::string(c.label) + " " + text);
            // The reference is made on a separate copy by the ordinary function, so the scoped
            // move is compared with a result it had no part in.
            Board after = before;
            makemove_makef(&after, m);
            {
                // The object needs a name: an unnamed one would be destroyed at the end of this
                // statement, and the checks below would see the board already restored.
                const ScopedMove played(&b, m);
                EXPECT_EQ(board_check_difference(after, b), "");
                EXPECT_EQ(board_check_knowledge_difference(after, b), "");
            }
            EXPECT_EQ(board_check_difference(before, b), "");
            // checked_walk does not compare the derived knowledge after its take-backs; this does.
            // The same board serves for all moves of the list, so anything left behind would also
            // carry over into the next one.
            EXPECT_EQ(board_check_knowledge_difference(before, b), "");
        }
    }
}
