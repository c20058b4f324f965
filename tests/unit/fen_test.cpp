// The FEN reader and writer: accepted forms, what is recorded and what is
// dropped, and every message that ends the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/zobrist.h"

#include "fatal_exit.h"

namespace {

constexpr uint64_t START_HASH = 15793853166376870906ull;

using FenTest = ::testing::Test;

std::string to_fen(const Board& b) {
    char out[FEN_BUFFER_SIZE];
    parsing_to_fen(&b, out);
    return out;
}

// The reader works on fields split at blanks, as the "position" command hands
// them over; the placement field is cut up in place, so each call gets copies.
Board from_fields(std::vector<std::string> fields) {
    std::vector<char*> parts;
    for (std::string& f : fields) parts.push_back(f.data());
    return parsing_from_fen_parts(parts.data(), static_cast<int>(parts.size()));
}

TEST_F(FenTest, StartPositionReadsAndWritesBack) {
    const Board b = parsing_from_fen(START_FEN);
    EXPECT_EQ(board_hash(&b), START_HASH);
    EXPECT_EQ(to_fen(b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0");
    EXPECT_EQ(b.side_to_move, white);
    EXPECT_EQ(b.root_side, white);
    // Incremental scores: 950 + 2 * 510 + 2 * 320 + 2 * 318 + 8 * 90; 4 + 2 * 2 + 2 + 2.
    for (int c = white; c <= black; ++c) {
        EXPECT_EQ(b.sides[c].material, 3966);
        EXPECT_EQ(b.sides[c].phase, 12);
    }
    const Board black_to_move = parsing_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(black_to_move.side_to_move, black);
    EXPECT_EQ(black_to_move.root_side, black);
}

// Texts that read into a position, and the FEN written back from it.
struct ReadCase {
    const char* fen;
    const char* written;
};

const ReadCase READ_CASES[] = {
    // Four fields are a whole FEN; the clock is then 0.
    {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
    // Doubled, leading and trailing separators give no empty ranks.
    {"rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0"},
    {"/4k3/8/8/8/8/8/8/4K3/ w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
    // A rank that covers fewer than eight files leaves the rest empty.
    {"4k/8/8/8/8/8/8/K w - -", "4k3/8/8/8/8/8/8/K7 w - - 0"},
    // Only the first letter of the side field counts.
    {"4k3/8/8/8/8/8/8/4K3 wxyz - -", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
    // "-" ends the castling field.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQ-kq -", "r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0"},
    // Rights the placement cannot back are dropped: a missing rook, a king off
    // its square, a rook of the wrong colour in the corner.
    {"r3k3/8/8/8/8/8/8/4K2R w KQkq -", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0"},
    {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0"},
    {"Rn2k2r/8/8/8/8/8/8/rN2K2R b KQkq -", "Rn2k2r/8/8/8/8/8/8/rN2K2R b Kk - 0"},
    // The clock is stored as an unsigned byte; "-" and non-digits give 0.
    {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", "4k3/8/8/8/8/8/8/4K3 w - - 44"},
    {"4k3/8/8/8/8/8/8/4K3 w - - - 1", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 17abc 1", "4k3/8/8/8/8/8/8/4K3 w - - 17"},
    {"4k3/8/8/8/8/8/8/4K3 w - - abc 1", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
    // Fields beyond the sixth are ignored.
    {"4k3/8/8/8/8/8/8/4K3 w - - 5 9 extra fields here", "4k3/8/8/8/8/8/8/4K3 w - - 5"},
};

TEST_F(FenTest, ReadsAndWritesBack) {
    for (const ReadCase& c : READ_CASES) {
        SCOPED_TRACE(c.fen);
        const Board b = parsing_from_fen(c.fen);
        EXPECT_EQ(to_fen(b), c.written);
        EXPECT_EQ(board_hash(&b), zobrist_full_hash(&b));
    }
}

TEST_F(FenTest, RingAfterReading) {
    // Written over a board full of other values, so that left-overs show.
    Board b = parsing_from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 7 1");
    EXPECT_EQ(b.history_index, 0);
    EXPECT_EQ(b.history[0].halfmove_clock, 7);
    EXPECT_EQ(b.history[0].castling, square_bb(0) | square_bb(7) | square_bb(56) | square_bb(63));
    for (int i = 1; i < HISTORY_SIZE; ++i) {
        const HistoryEntry& e = b.history[i];
        EXPECT_TRUE(e.hash == 0 && e.en_passant == 0 && e.castling == 0 && e.captured == 0 && e.halfmove_clock == 0)
            << "entry " << i;
    }
}

// En-passant fields: recorded only when a pawn of the side to move attacks the
// square and a double push from a legal position can have produced it.
struct EnPassantCase {
    const char* fen;
    int square;  // recorded square, -1 when dropped
};

const EnPassantCase EN_PASSANT_CASES[] = {
    {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", 20},
    // No black pawn beside e4: nothing can capture.
    {"rnbqkbnr/ppp1pppp/8/8/p3P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", -1},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 43},
    // Characters after the square are ignored.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6xyz", 43},
    // Attacked by a white pawn, but on the wrong rank for White to move.
    {"4k3/8/8/8/3p4/8/2P5/4K3 w - d3", -1},
    // The square or the pawn's start square occupied.
    {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6", -1},
    {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", -1},
    // No black pawn just beyond the square.
    {"4k3/8/8/3nP3/8/8/8/4K3 w - d6", -1},
    // With the pawn back on c7 White would have been in check from b6: the
    // double push cannot have happened.
    {"8/8/1b6/2pP4/8/4K3/8/k7 w - c6 0 1", -1},
    // The same with the king out of the bishop's line.
    {"8/8/1b6/2pP4/8/5K2/8/k7 w - c6 0 1", 42},
};

TEST_F(FenTest, EnPassantField) {
    for (const EnPassantCase& c : EN_PASSANT_CASES) {
        SCOPED_TRACE(c.fen);
        const Board b = parsing_from_fen(c.fen);
        const bitboard want = c.square < 0 ? 0 : square_bb(c.square);
        EXPECT_EQ(board_current(&b).en_passant, want);
        EXPECT_EQ(board_hash(&b), zobrist_full_hash(&b));
        if (c.square < 0) {
            EXPECT_NE(to_fen(b).find(" - 0"), std::string::npos) << to_fen(b);
        }
    }
    // The key of the square is in the hash.
    const Board with = parsing_from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const Board without = parsing_from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
    EXPECT_EQ(board_hash(&with), board_hash(&without) ^ zobrist::hashes[768 + 43]);
}

// Fatal input: the fields as given and the whole message printed.
struct FatalCase {
    std::vector<std::string> fields;
    const char* message;
};

const FatalCase FATAL_CASES[] = {
    {{"4k3/8/8/8/8/8/8/4K3", "w", "-"}, "FEN was not comprised of at least 4 parts\n"},
    {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP", "w", "KQkq", "-"}, "FEN board was not comprised of 8 ranks: 'rnbqkbnr'\n"},
    {{"/8/8/8/8/8/8/8", "w", "-", "-"}, "FEN board was not comprised of 8 ranks: ''\n"},
    {{"8/8/8/8/8/8/8/8/8", "w", "-", "-"}, "FEN board was not comprised of 8 ranks: '8'\n"},
    {{"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "-", "-"}, "FEN rank could not be parsed\n"},
    // Ranks that run past the h-file within eight characters.
    {{"4k3/8/8/8/8/8/8/8p", "w", "-", "-"}, "FEN rank could not be parsed\n"},
    {{"4k3/8/8/8/8/8/44p/4K3", "w", "-", "-"}, "FEN rank could not be parsed\n"},
    {{"4k3/8/8/8/8/8/8/4K2X", "w", "-", "-"}, "FEN unknown symbol: X\n"},
    {{"4k3/8/8/8/8/8/8/9", "w", "-", "-"}, "FEN unknown symbol: 9\n"},
    {{"4k3/8/8/8/8/8/8/4K3", "x", "-", "-"}, "FEN unknown symbol: x\n"},
    {{"4k3/8/8/8/8/8/8/4K3", "W", "-", "-"}, "FEN unknown symbol: W\n"},
    {{"r3k2r/8/8/8/8/8/8/R3K2R", "w", "KX", "-"}, "FEN unknown symbol(s): KX\n"},
    {{"4k3/8/8/8/8/8/8/4K3", "w", "-", "e"}, "illegal uci square: e\n"},
    {{"4k3/8/8/8/8/8/8/4K3", "w", "-", "i3"}, "illegal uci square: i3\n"},
    {{"4k3/8/8/8/8/8/8/4K3", "w", "-", "e9"}, "illegal uci square: e9\n"},
    // Positions the engine cannot play.
    {{"8/8/8/8/8/8/8/8", "w", "-", "-"}, "FEN position not supported: each side needs exactly one king\n"},
    {{"4k3/8/8/8/8/8/8/3KK3", "w", "-", "-"}, "FEN position not supported: each side needs exactly one king\n"},
    {{"4k3/8/8/8/8/8/8/4K2P", "w", "-", "-"}, "FEN position not supported: pawn on the first or last rank\n"},
    {{"p3k3/8/8/8/8/8/8/4K3", "w", "-", "-"}, "FEN position not supported: pawn on the first or last rank\n"},
    {{"4k3/8/8/8/2N5/8/PPPPPPPP/RNBQKBNR", "w", "-", "-"},
     "FEN position not supported: more than 16 pieces of one colour\n"},
    {{"4k3/pppppppp/p7/8/8/8/8/4K3", "w", "-", "-"}, "FEN position not supported: more than 8 pawns of one colour\n"},
    {{"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3", "w", "-", "-"},
     "FEN position not supported: more promoted pieces than missing pawns\n"},
    {{"4k3/8/8/8/8/8/8/4RK2", "w", "-", "-"}, "FEN position not supported: the side not to move is in check\n"},
    // The refusal comes after the placement, side and castling checks but
    // before the en-passant field is read.
    {{"8/8/8/8/8/8/8/8", "w", "-", "e"}, "FEN position not supported: each side needs exactly one king\n"},
};

TEST_F(FenTest, FatalInput) {
    for (const FatalCase& c : FATAL_CASES) {
        SCOPED_TRACE(c.fields[0] + " " + c.fields[1]);
        EXPECT_FATAL_EXIT(from_fields(c.fields), ::testing::Eq(std::string(c.message)));
    }
}

TEST_F(FenTest, TooFewFieldsInOneString) {
    // Runs of blanks count as one separator.
    EXPECT_FATAL_EXIT(
        parsing_from_fen("4k3/8/8/8/8/8/8/4K3   w  -"),
        ::testing::Eq(std::string("FEN was not comprised of at least 4 parts: '4k3/8/8/8/8/8/8/4K3   w  -'\n")));
    const Board b = parsing_from_fen("4k3/8/8/8/8/8/8/4K3   w  -   -  ");
    EXPECT_EQ(to_fen(b), "4k3/8/8/8/8/8/8/4K3 w - - 0");
}

}  // namespace
