// The SAN reader of the EPD runner: every rule that turns a SAN token into a
// move code, and every message that ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/fen.h"
#include "moves/movetext.h"
#include "uci/san.h"

#include "fatal_exit.h"

namespace {

using SanTest = ::testing::Test;

struct SanCase {
    const char* fen;
    const char* san;
    const char* uci;  // expected move as coordinate text
};

constexpr const char* START_BLACK = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
constexpr const char* OPEN_GAME = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
constexpr const char* CASTLES_WHITE = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* CASTLES_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// Knights on b1 and f3 both reach d2.
constexpr const char* TWO_KNIGHTS = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// Rooks on e1 and e5 both reach e2.
constexpr const char* TWO_ROOKS = "7k/8/8/4R3/8/8/8/K3R3 w - - 0 1";
// Pawns on c4 and e4 both take on d5.
constexpr const char* TWO_TAKERS = "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1";
constexpr const char* TWO_TAKERS_BLACK = "4k3/8/8/3p4/2P1P3/8/8/4K3 b - - 0 1";
// Knights on e2 (pinned by the rook on e8) and h5 both reach g3 and f4.
constexpr const char* PINNED_KNIGHT = "4r1k1/8/8/7N/8/8/4N3/4K3 w - - 0 1";
// Pawns on c4 and e4 (pinned by the rook on e8) both take on d5.
constexpr const char* PINNED_PAWN = "4r1k1/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1";
// Queens on a8 and a1; the pawn on a2 hides a1 from the a-file.
constexpr const char* BLOCKED_QUEEN = "Q7/8/7k/8/8/8/P7/Q3K3 w - - 0 1";
constexpr const char* DOUBLED_WHITE = "4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1";
constexpr const char* DOUBLED_BLACK = "4k3/4p3/4p3/8/8/8/8/4K3 b - - 0 1";
constexpr const char* EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
constexpr const char* PROMOTION = "3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1";
constexpr const char* PROMOTION_BLACK = "8/8/8/8/8/K7/4p3/7k b - - 0 1";
constexpr const char* ITALIAN = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* BLOCKED_PAWN = "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1";

const SanCase MOVE_CASES[] = {
    // Castling is recognised by its prefix, whatever follows and however long.
    {CASTLES_WHITE, "O-O;", "e1g1"},
    {CASTLES_WHITE, "O-O-O+", "e1c1"},
    {CASTLES_WHITE, "O-O-O+!?;\n", "e1c1"},
    {CASTLES_BLACK, "O-O\n", "e8g8"},
    {CASTLES_BLACK, "O-O-O;", "e8c8"},
    // A text without a piece letter is a pawn move; "P" says the same.
    {START_FEN, "e4", "e2e4"},
    {START_FEN, "Pe4", "e2e4"},
    {START_FEN, "e3", "e2e3"},
    {START_BLACK, "e5", "e7e5"},
    {START_BLACK, "d6;", "d7d6"},
    // Of two pawns on the file the front one moves.
    {DOUBLED_WHITE, "e4", "e3e4"},
    {DOUBLED_BLACK, "e5", "e6e5"},
    // Piece letters, with check marks, annotations, ';' and the line end skipped.
    {START_FEN, "Nf3", "g1f3"},
    {START_FEN, "Nc3!?", "b1c3"},
    {START_FEN, "Nf3;\n", "g1f3"},
    {OPEN_GAME, "Qh5", "d1h5"},
    {OPEN_GAME, "Qh5+!", "d1h5"},
    {OPEN_GAME, "Ke2", "e1e2"},
    {OPEN_GAME, "Bc4", "f1c4"},
    {OPEN_GAME, "Ba6?!", "f1a6"},
    {ITALIAN, "Bxf7+", "c4f7"},
    {ITALIAN, "Ng5", "f3g5"},
    {ITALIAN, "O-O", "e1g1"},
    // Disambiguation by file and by rank; without one the lowest square wins.
    {TWO_KNIGHTS, "Nbd2", "b1d2"},
    {TWO_KNIGHTS, "Nfd2", "f3d2"},
    {TWO_KNIGHTS, "Nd2", "b1d2"},
    {TWO_ROOKS, "R1e2", "e1e2"},
    {TWO_ROOKS, "R5e2", "e5e2"},
    {TWO_ROOKS, "Re2", "e1e2"},
    // Sliders see the occupancy: the a1 queen cannot reach a4.
    {BLOCKED_QUEEN, "Qa4", "a8a4"},
    // Pawn captures take the file from the disambiguator.
    {TWO_TAKERS, "exd5", "e4d5"},
    {TWO_TAKERS, "cxd5", "c4d5"},
    {TWO_TAKERS_BLACK, "dxe4", "d5e4"},
    {TWO_TAKERS_BLACK, "dxc4", "d5c4"},
    {EN_PASSANT, "exd6", "e5d6"},
    // Promotions after "=", plain and with a capture.
    {PROMOTION, "e8=Q", "e7e8q"},
    {PROMOTION, "e8=N+", "e7e8n"},
    {PROMOTION, "exd8=R", "e7d8r"},
    {PROMOTION, "exd8=B;", "e7d8b"},
    {PROMOTION_BLACK, "e1=Q+", "e2e1q"},
    // A pinned candidate gives way to a free one.
    {PINNED_KNIGHT, "Ng3", "h5g3"},
    {PINNED_KNIGHT, "Nf4", "h5f4"},
    {PINNED_PAWN, "xd5", "c4d5"},
    // Four coordinates are the from and to squares; the piece letter is ignored.
    {START_FEN, "Ng1f3", "g1f3"},
    {START_FEN, "Qg1f3", "g1f3"},
    {START_FEN, "e2e4", "e2e4"},
};

TEST_F(SanTest, ReadsEachRule) {
    for (const SanCase& c : MOVE_CASES) {
        const Board board = parsing_from_fen(c.fen);
        EXPECT_EQ(parsing_move_from_san(&board, c.san), parsing_move_from_uci(c.uci))
            << "SAN " << c.san << " in " << c.fen;
    }
}

struct SanErrorCase {
    const char* fen;
    const char* san;
    const char* message;
};

const SanErrorCase ERROR_CASES[] = {
    // Eight characters or more.
    {TWO_KNIGHTS, "Nbd2xx+!", "san parse error: move string was too long (1)\n"},
    {EN_PASSANT, "exd6e.p.", "san parse error: move string was too long (1)\n"},
    // More than four coordinate characters.
    {START_FEN, "e2e4e5", "san parse error (2) \n"},
    {START_FEN, "Na1b2c3", "san parse error (2) \n"},
    // No pawn on the file one or two ranks behind.
    {START_FEN, "e5", "san parse error (4)\n"},
    {START_BLACK, "e4", "san parse error (4)\n"},
    {START_FEN, "Pe5", "san parse error (4)\n"},
    // Nothing can make the move, or what was found is not legal.
    {START_FEN, "Nd4", "san parse error (5)\n"},
    {START_FEN, "Bb5", "san parse error (5)\n"},
    {START_FEN, "Ke3", "san parse error (5)\n"},
    {TWO_TAKERS, "xb5", "san parse error (5)\n"},
    {BLOCKED_PAWN, "e4", "san parse error (5)\n"},
    {PINNED_KNIGHT, "Neg3", "san parse error (5)\n"},
    {PINNED_PAWN, "exd5", "san parse error (5)\n"},
    // "K" means no promotion, an unknown letter or none at all is never legal,
    // and a promotion piece needs its "=".
    {PROMOTION, "e8=K", "san parse error (5)\n"},
    {PROMOTION, "e8=X", "san parse error (5)\n"},
    {PROMOTION, "e8=", "san parse error (5)\n"},
    {PROMOTION, "e8Q", "san parse error (5)\n"},
    // Coordinates that are no square, shown from the bad square on.
    {START_FEN, "N1g1f", "illegal uci square: 1g1f\n"},
    {START_FEN, "Ng13f", "illegal uci square: 3f\n"},
    {START_FEN, "Ne3f", "illegal uci square: 3f\n"},
    {START_FEN, "N3f", "illegal uci square: 3f\n"},
    {START_FEN, "Nf", "illegal uci square: f\n"},
    {START_FEN, "+", "illegal uci square: \n"},
    {START_FEN, "O-", "illegal uci square: \n"},
};

TEST_F(SanTest, EndsTheRunWithItsMessage) {
    for (const SanErrorCase& c : ERROR_CASES) {
        const Board board = parsing_from_fen(c.fen);
        // The message goes to standard output; the child sends it to the
        // error stream, where the death test can compare it whole.
        EXPECT_FATAL_EXIT(parsing_move_from_san(&board, c.san), ::testing::Eq(std::string(c.message)))
            << "SAN " << c.san << " in " << c.fen;
    }
}

}  // namespace
