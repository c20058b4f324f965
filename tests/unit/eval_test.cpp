#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/eval_tables.h"
#include "eval/eval_terms.h"
#include "eval/evaluate.h"
#include "eval/piece_tables.h"
#include "moves/makemove.h"
#include "moves/movegen.h"

#include "fatal_exit.h"
#include "random_games.h"

namespace {

using EvalTest = ::testing::Test;

Board board_of(const std::string& fen) { return parsing_from_fen(fen.c_str()); }

EvalTerms terms_of(const std::string& fen) {
    const Board b = board_of(fen);
    EvalTerms t;
    eval_compute_terms(&b, &t);
    return t;
}

// Ranks flipped, colours swapped, the other side to move.
std::string mirror_fen(const std::string& fen) {
    std::vector<std::string> f;
    for (size_t pos = 0; pos < fen.size();) {
        const size_t end = fen.find(' ', pos);
        f.push_back(fen.substr(pos, end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    std::vector<std::string> ranks;
    for (size_t pos = 0;;) {
        const size_t end = f[0].find('/', pos);
        ranks.push_back(f[0].substr(pos, end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    std::string out;
    for (size_t i = ranks.size(); i-- > 0;) {
        for (char ch : ranks[i])
            out += std::isalpha(ch) ? (std::isupper(ch) ? std::tolower(ch) : std::toupper(ch)) : ch;
        if (i) out += '/';
    }
    out += f[1] == "w" ? " b " : " w ";
    std::string castling;
    for (char want : std::string("KQkq")) {
        const char source = std::isupper(want) ? std::tolower(want) : std::toupper(want);
        if (f[2].find(source) != std::string::npos) castling += want;
    }
    out += castling.empty() ? "-" : castling;
    out += ' ';
    out += f[3] == "-" ? "-" : std::string{f[3][0], f[3][1] == '3' ? '6' : '3'};
    for (size_t i = 4; i < f.size(); ++i) out += " " + f[i];
    return out;
}

std::string fen_of(const Board& b) {
    char text[FEN_BUFFER_SIZE];
    parsing_to_fen(&b, text);
    return text;
}

bool shield_masks_symmetric(const Board& b) {
    for (int c = white; c <= black; ++c) {
        const int r = square_rank(bb_lsb(b.sides[c].pieces[king]));
        if (r != 0 && r != 3 && r != 4 && r != 7) return false;
    }
    return true;
}

// One term of one colour in a small position, worked out by hand.
struct TermCase {
    const char* what;
    const char* fen;
    int16_t EvalSideTerms::*term;
    color side;
    int16_t expected;
};

const TermCase TERM_CASES[] = {
    // e4 passer: table 25; free path e5-e8 (Black's king on h8 watches g7, g8,
    // h7); mg 25 / 2 = 12, eg 25 + 50.
    {"free passer mg", "7k/8/8/8/4P3/8/8/K7 w - - 0 1", &EvalSideTerms::passers_mg, white, 12},
    {"free passer eg", "7k/8/8/8/4P3/8/8/K7 w - - 0 1", &EvalSideTerms::passers_eg, white, 75},
    // The rook on d8 watches e8: no longer free, eg 25.
    {"watched passer eg", "3r3k/8/8/8/4P3/8/8/K7 w - - 0 1", &EvalSideTerms::passers_eg, white, 25},
    // The knight on c3 hits e4 itself: the path is clear but the passer is not free.
    {"attacked passer eg", "7k/8/8/8/4P3/2n5/8/K7 w - - 0 1", &EvalSideTerms::passers_eg, white, 25},
    // Isolated passer with a knight ahead on e7: PB = 25, mg (25 - 25) / 2 = 0,
    // eg 25 - 25 / 2 = 13, not free.
    {"blocked isolated passer mg", "7k/4n3/8/8/4P3/8/8/K7 w - - 0 1", &EvalSideTerms::passers_mg, white, 0},
    {"blocked isolated passer eg", "7k/4n3/8/8/4P3/8/8/K7 w - - 0 1", &EvalSideTerms::passers_eg, white, 13},
    // d4 (25) guards e5 (35), both free: mg (60 + 35) / 2 = 47, eg 95 + 2 * 50.
    {"protected passer mg", "7k/8/8/4P3/3P4/8/8/K7 w - - 0 1", &EvalSideTerms::passers_mg, white, 47},
    {"protected passer eg", "7k/8/8/4P3/3P4/8/8/K7 w - - 0 1", &EvalSideTerms::passers_eg, white, 195},
    {"protected count", "7k/8/8/4P3/3P4/8/8/K7 w - - 0 1", &EvalSideTerms::protected_pawns, white, 1},
    // d3 (14) does not guard e5 (35): mg 49 / 2 = 24, eg 49 + 100.
    {"unprotected passers eg", "7k/8/8/4P3/8/3P4/8/K7 w - - 0 1", &EvalSideTerms::passers_eg, white, 149},
    {"unprotected count", "7k/8/8/4P3/8/3P4/8/K7 w - - 0 1", &EvalSideTerms::protected_pawns, white, 0},
    // Black's passer uses the mirrored table: d5 is Black's fourth rank, 25.
    {"black passer mg", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", &EvalSideTerms::passers_mg, black, 12},
    {"isolated a2 c2", "7k/8/8/8/8/8/P1P5/K7 w - - 0 1", &EvalSideTerms::isolated_pawns, white, 2},
    {"isolated none", "7k/8/8/8/8/8/PPP5/K7 w - - 0 1", &EvalSideTerms::isolated_pawns, white, 0},
    {"doubled and isolated", "7k/8/8/8/8/4P3/4P3/K7 w - - 0 1", &EvalSideTerms::isolated_pawns, white, 2},
    {"doubled two", "7k/8/8/8/8/4P3/4P3/K7 w - - 0 1", &EvalSideTerms::doubled_pawns, white, 2},
    {"doubled three", "7k/8/8/8/4P3/4P3/4P3/K7 w - - 0 1", &EvalSideTerms::doubled_pawns, white, 3},
    // Knight b1 reaches a3, d2 and the centre square c3 (counted twice): 4 * 7.
    {"knight with centre square", "7k/8/8/8/8/8/8/KN6 w - - 0 1", &EvalSideTerms::activity, white, 28},
    // A black pawn on d4 makes c3 unsafe: a3, d2 remain, 2 * 7.
    {"centre square under pawn", "7k/8/8/8/3p4/8/8/KN6 w - - 0 1", &EvalSideTerms::activity, white, 14},
    // An own pawn on d2 takes d2 away: a3 + c3 twice, 3 * 7.
    {"own piece on target", "7k/8/8/8/8/8/3P4/KN6 w - - 0 1", &EvalSideTerms::activity, white, 21},
    // Pawns and king add no activity.
    {"king and pawn only", "7k/8/8/8/4P3/8/8/K7 w - - 0 1", &EvalSideTerms::activity, white, 0},
    // Queens give both sides phase 4. Shelter of g1: f2, g2, h2 in the mask = 3.
    {"full shield", "3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", &EvalSideTerms::king_shield, white, 10},
    // Zone g1 f1 h1 f2 g2 h2: queen hits f1 g1, king record 5, so defence 7;
    // Black hits none; T = 0 + 12 - 7 - (3 - 1)^2 = 1, value 1.
    {"threat full shield", "3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", &EvalSideTerms::king_threat, white, 1},
    // g2 and g7 stand before the king: 0.
    {"closed file", "3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", &EvalSideTerms::king_open, white, 0},
    // Without h2 the shelter is 2: shield 0, T = 12 - 7 - 1 = 4, value 16.
    {"shield pawn missing", "3q2k1/5ppp/8/8/8/8/5PP1/3Q2K1 w - - 0 1", &EvalSideTerms::king_shield, white, 0},
    {"threat pawn missing", "3q2k1/5ppp/8/8/8/8/5PP1/3Q2K1 w - - 0 1", &EvalSideTerms::king_threat, white, 16},
    // Start position: shelter d2 e2 f2 + Bf1 = 4; zone e1 d1 f1 d2 e2 f2 is hit by
    // Bc1, Bf1, Nb1, Ng1 once each, the queen 3 times, the king 5 times:
    // T = 0 + 12 - 12 - 9 = -9, value -9 / 2 = -4.
    {"negative threat", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", &EvalSideTerms::king_threat, white,
     -4},
    // Only g7 before the king: -15; neither g2 nor g7: -30.
    {"half-open file", "3q2k1/5ppp/8/8/8/8/5P1P/3Q2K1 w - - 0 1", &EvalSideTerms::king_open, white, -15},
    {"open file", "3q2k1/5p1p/8/8/8/8/5P1P/3Q2K1 w - - 0 1", &EvalSideTerms::king_open, white, -30},
    // Black's king looks toward rank 1: g7 and g2 before it.
    {"black closed file", "3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", &EvalSideTerms::king_open, black, 0},
    // No shelter at all: -60; a corner king counts one.
    {"bare king e1", "3q2k1/5ppp/8/8/8/8/8/3QK3 w - - 0 1", &EvalSideTerms::king_shield, white, -60},
    {"bare king h1", "3q2k1/5ppp/8/8/8/8/8/3Q3K w - - 0 1", &EvalSideTerms::king_shield, white, -30},
    // Pawns f2 g2 h2 and the knight f1 beside the king: 3 + 1 = 4: 15.
    {"knight beside king", "3q2k1/5ppp/8/8/8/8/5PPP/3Q1NK1 w - - 0 1", &EvalSideTerms::king_shield, white, 15},
};

TEST_F(EvalTest, SingleTermsMatchHandValues) {
    for (const TermCase& c : TERM_CASES) {
        const EvalTerms t = terms_of(c.fen);
        EXPECT_EQ(t.side[c.side].*c.term, c.expected) << c.what << ": " << c.fen;
    }
}

TEST_F(EvalTest, PairFlags) {
    EXPECT_TRUE(terms_of("7k/8/8/8/8/8/8/K1B2B2 w - - 0 1").side[white].bishop_pair);
    EXPECT_FALSE(terms_of("7k/8/8/8/8/8/8/K1B5 w - - 0 1").side[white].bishop_pair);
    EXPECT_TRUE(terms_of("7k/8/8/8/8/8/8/KBBB4 w - - 0 1").side[white].bishop_pair);
    EXPECT_TRUE(terms_of("6k1/8/8/8/8/8/8/R3K2R w - - 0 1").side[white].rook_pair);
    EXPECT_FALSE(terms_of("6k1/8/8/8/8/8/8/R3K3 w - - 0 1").side[white].rook_pair);
}

// Untapered totals from White's point of view and the score for the side to move.
struct ScoreCase {
    const char* what;
    const char* fen;
    int16_t mg, eg, expected;
};

const ScoreCase SCORE_CASES[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0},
    {"start position, black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0, 0, 0},
    // Phase 0: the end-game king tables alone, e4 40 against Black's a8 -40
    // (mg: e4 -40 against a8 15).
    {"bare kings", "k7/8/8/8/4K3/8/8/8 w - - 0 1", -55, 80, 80},
    {"bare kings, black to move", "k7/8/8/8/4K3/8/8/8 b - - 0 1", -55, 80, -80},
    // Material 90 - 25 = 65; psqt mg (15 + 18) - 20, eg (-40 + 22) - (-40);
    // free isolated passer mg 12 - 10, eg 75 - 20: mg 80, eg 142, phase 0.
    {"king and pawn", "7k/8/8/8/4P3/8/8/K7 w - - 0 1", 80, 142, 142},
    // Material 20; psqt mg 4, eg 0; knight b5: 6 safe squares, 3 central,
    // 9 * 7 = 63, halved 31. mg 55, eg 51, phase 1: (55 + 51 * 23) / 24.
    {"king and knight", "8/8/5K2/1N6/8/5k2/8/8 w - - 0 1", 55, 51, 51},
    // Material 10 (pawn against knight); psqt mg 15, eg 50; Black's knight b3
    // has 6 squares, 2 central: activity -28; passer b6 55 free, isolated:
    // mg 27 - 10, eg 105 - 20. mg 14, eg 117, phase 1: (14 + 117 * 23) / 24.
    {"pawn against knight", "8/8/1P3K2/8/8/1n3k2/8/8 w - - 0 1", 14, 117, 112},
    // Material 30 (two knights); psqt mg -58 + 30, eg -34 - 10; knights a1
    // (b3 c2) and b1 (a3 d2, c3 twice): 6 * 7 = 42, halved 21. mg 23, eg 7,
    // phase 2: (23 * 2 + 7 * 22) / 24.
    {"two knights", "8/8/5K2/8/8/5k2/8/NN6 w - - 0 1", 23, 7, 8},
    // Material 638 in full; psqt mg -54 + 30, eg -30 - 10; knight a1 14,
    // bishop b1 a2 c2 and d3 e4 f5 twice, g6 h7: 10 * 7; activity 84 / 2.
    // mg 656, eg 640, phase 2: (656 * 2 + 640 * 22) / 24.
    {"knight and bishop", "8/8/5K2/8/8/5k2/8/NB6 w - - 0 1", 656, 640, 641},
    // Material 640; psqt mg 7 - 20, eg -56 + 40; bishops c1 and f1 have 7
    // squares each, 2 central: 126 / 2 = 63; pair +20 / +40. mg 710, eg 727,
    // phase 2: (710 * 2 + 727 * 22) / 24.
    {"bishop pair", "7k/8/8/8/8/8/8/K1B2B2 w - - 0 1", 710, 727, 725},
    // Material 1020; psqt mg -34 - 20, eg -8 + 24; rook a1 a2-a8 b1-d1 (10 * 5),
    // h1 h2-h8 g1 f1 (9 * 5): 95 / 2 = 47; pair -20 eg. Phase 4 against 0: no
    // king safety. mg 1013, eg 1063: (1013 * 4 + 1063 * 20) / 24.
    {"rook pair", "6k1/8/8/8/8/8/8/R3K2R w - - 0 1", 1013, 1063, 1054},
    // Material 180; psqt mg 53 - 20, eg 10 + 40; passers 47 / 195; one
    // protected pawn 4 / 6. Phase 0.
    {"protected passer", "7k/8/8/4P3/3P4/8/8/K7 w - - 0 1", 264, 431, 431},
    // Material 180; psqt mg 17 - 20, eg 2 + 40; passers e2 15 and e3 14, both
    // free: 14 / 129; doubled 2: -16 / -24; isolated 2: -20 / -40. Phase 0.
    {"doubled pawns", "7k/8/8/8/8/4P3/4P3/K7 w - - 0 1", 155, 287, 287},
};

TEST_F(EvalTest, WholeScoresMatchHandValues) {
    for (const ScoreCase& c : SCORE_CASES) {
        const Board b = board_of(c.fen);
        EvalTerms t;
        eval_compute_terms(&b, &t);
        EXPECT_EQ(t.mg, c.mg) << c.what << ": " << c.fen;
        EXPECT_EQ(t.eg, c.eg) << c.what << ": " << c.fen;
        EXPECT_EQ(eval_evaluate(&b), c.expected) << c.what << ": " << c.fen;
    }
}

TEST_F(EvalTest, DrawishMaterialTable) {
    struct Pair {
        int16_t white, black, expected;
    };
    // D + 25, D - 25, D + 50, D - 50 are written out; the rest are fixed.
    const Pair pairs[] = {
        {0, 90, -65},    {0, 318, -20},   {0, 320, -20},   {0, 636, -30},    {90, 318, 10},
        {90, 320, 10},   {90, 636, -150}, {318, 90, -10},  {320, 408, -38},  {318, 410, -42},
        {318, 510, -25}, {320, 636, -25}, {318, 638, -25}, {320, 640, -25},  {510, 828, -25},
        {510, 830, -25}, {0, 638, -638},  {0, 640, -640},  {0, 510, -510},   {90, 90, 0},
        {318, 320, -2},  {950, 510, 440}, {636, 638, -2},  {408, 510, -102}, {828, 318, 510},
    };
    for (const Pair& p : pairs) {
        const int16_t d = static_cast<int16_t>(p.white - p.black);
        EXPECT_EQ(adjust_for_drawish_endgames(p.white, p.black, d), p.expected) << p.white << " v " << p.black;
        EXPECT_EQ(adjust_for_drawish_endgames(p.black, p.white, static_cast<int16_t>(-d)), -p.expected)
            << p.black << " v " << p.white;
    }
}

TEST_F(EvalTest, KingSafetyNeedsPhaseFourOnBothSides) {
    // Rook and bishop: phase 3 against a queen's 4.
    const EvalTerms low = terms_of("3q2k1/5ppp/8/8/8/8/5PPP/2BR2K1 w - - 0 1");
    EXPECT_FALSE(low.king_safety);
    for (int c = white; c <= black; ++c) {
        EXPECT_EQ(low.side[c].king_shield, 0);
        EXPECT_EQ(low.side[c].king_threat, 0);
        EXPECT_EQ(low.side[c].king_open, 0);
    }
    EXPECT_TRUE(terms_of("3q2k1/5ppp/8/8/8/8/5PPP/2BRN1K1 w - - 0 1").king_safety);
}

TEST_F(EvalTest, BlendTruncatesAndPhaseIsNotCapped) {
    EXPECT_EQ(eval_blend(100, 40, 24), 100);
    EXPECT_EQ(eval_blend(100, 40, 0), 40);
    EXPECT_EQ(eval_blend(0, -23, 23), 0);  // -23 / 24 truncates toward zero
    EXPECT_EQ(eval_blend(0, 23, 1), 22);
    EXPECT_EQ(eval_blend(100, 40, 32), 120);  // (3200 - 320) / 24
    EXPECT_EQ(eval_blend(32767, 32767, 12), 32767);

    // Two extra queens: phase 20 + 12 = 32, the end game weighs -8.
    const Board b = board_of("rnbqkbnr/pppppppp/8/8/8/QQ6/PPPPPP2/RNBQKBNR w KQkq - 0 1");
    EvalTerms t;
    eval_compute_terms(&b, &t);
    EXPECT_EQ(t.phase, 32);
    EXPECT_EQ(eval_evaluate(&b), static_cast<int16_t>((t.mg * 32 - t.eg * 8) / 24));
}

TEST_F(EvalTest, PassedPawnTablesMirror) {
    for (int sq = 0; sq < 64; ++sq)
        EXPECT_EQ(BLACK_PASSEDPAWN_PIECETABLE[sq], WHITE_PASSEDPAWN_PIECETABLE[sq ^ 56]) << sq;
    EXPECT_EQ(WHITE_PASSEDPAWN_PIECETABLE[48], 100);  // a7
    EXPECT_EQ(WHITE_PASSEDPAWN_PIECETABLE[19], 14);   // d3, one below d2
    EXPECT_EQ(WHITE_PASSEDPAWN_PIECETABLE[11], 15);   // d2
    EXPECT_EQ(BLACK_PASSEDPAWN_PIECETABLE[8], 100);   // a2, Black's seventh rank
    EXPECT_EQ(ACTIVITYVALUE[bishop], 7);
    EXPECT_EQ(ACTIVITYVALUE[queen], 2);
}

TEST_F(EvalTest, PieceSquareSumsOfTheStartPosition) {
    const Board b = board_of(START_FEN);
    for (int c = white; c <= black; ++c) {
        EXPECT_EQ(b.sides[c].psqt_mg, eval_count_psqt(&b.sides[c], MG_PIECETABLE[c]));
        EXPECT_EQ(b.sides[c].psqt_eg, eval_count_psqt(&b.sides[c], EG_PIECETABLE[c]));
    }
    EXPECT_EQ(eval_count_psqt(&b.sides[white], MG_PIECETABLE[white]),
              eval_count_psqt(&b.sides[black], MG_PIECETABLE[black]));
    // A lone knight on g1 reads mg -12, eg -20.
    const Board n = board_of("7k/8/8/8/8/8/8/K5N1 w - - 0 1");
    Side knight_only{};
    knight_only.pieces[knight] = n.sides[white].pieces[knight];
    EXPECT_EQ(eval_count_psqt(&knight_only, MG_PIECETABLE[white]), -12);
    EXPECT_EQ(eval_count_psqt(&knight_only, EG_PIECETABLE[white]), -20);
}

// Positions whose kings stand on ranks 1, 4, 5 or 8, where the shield masks
// read the same for both colours.
const char* const SYMMETRY_FENS[] = {
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 4 5",
    "3q2k1/5ppp/8/8/8/8/5PP1/3Q2K1 b - - 0 1",
    "8/2p5/8/1Pk5/4K3/8/6p1/8 w - - 0 1",
    "2r3k1/1p3ppp/p7/3Pp3/4K3/2N5/PP3PPP/8 w - e6 0 30",
    "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
    "4k3/8/8/3QK3/8/8/8/3q4 b - - 0 1",
};

TEST_F(EvalTest, ColourMirrorScoresTheSame) {
    for (const char* fen : SYMMETRY_FENS) {
        const Board a = board_of(fen);
        const Board b = board_of(mirror_fen(fen));
        EXPECT_EQ(eval_evaluate(&a), eval_evaluate(&b)) << fen << " / " << mirror_fen(fen);
    }
    const bool sanitized = std::getenv("TALVIK_SANITIZED") && std::getenv("TALVIK_SANITIZED")[0] == '1';
    int compared = 0;
    for (const Board& a : random_game_positions(7, sanitized ? 6 : 30, 160)) {
        if (!shield_masks_symmetric(a)) continue;
        const std::string fen = fen_of(a);
        const Board b = board_of(mirror_fen(fen));
        ASSERT_EQ(eval_evaluate(&a), eval_evaluate(&b)) << fen;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

// The pawn, activity and king terms of one colour counted square by square
// and record by record, straight from their definitions.
EvalSideTerms plain_terms(const Board& b, int c, bool king_safety) {
    const Side& us = b.sides[c];
    const Side& them = b.sides[1 - c];
    const int up = c == white ? 1 : -1;
    const bitboard own_pawn_hits = us.attack_records[0].squares | us.attack_records[1].squares;
    const bitboard enemy_pawn_hits = them.attack_records[0].squares | them.attack_records[1].squares;
    auto has = [](bitboard set, int file, int rank) {
        return file >= 0 && file < 8 && rank >= 0 && rank < 8 && (set & square_bb(8 * rank + file));
    };
    EvalSideTerms t{};
    int passed = 0, passed_protected = 0, passed_blocked = 0, free_passers = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!(us.pieces[pawn] & square_bb(sq))) continue;
        const int f = square_file(sq), r = square_rank(sq);
        bool lone = true, doubled = false, passer = true, enemy_ahead = false, free = true;
        for (int rr = 0; rr < 8; ++rr) {
            lone = lone && !has(us.pieces[pawn], f - 1, rr) && !has(us.pieces[pawn], f + 1, rr);
            doubled = doubled || (rr != r && has(us.pieces[pawn], f, rr));
        }
        for (int rr = r + up; rr >= 0 && rr < 8; rr += up) {
            for (int df = -1; df <= 1; ++df) passer = passer && !has(them.pieces[pawn], f + df, rr);
            enemy_ahead = enemy_ahead || has(them.occupied, f, rr);
        }
        for (int rr = r; rr >= 0 && rr < 8; rr += up) free = free && !has(them.occupied | them.attacks, f, rr);
        t.isolated_pawns += lone;
        t.doubled_pawns += doubled;
        t.protected_pawns += (own_pawn_hits & square_bb(sq)) != 0;
        if (!passer) continue;
        const int v = (c == white ? WHITE_PASSEDPAWN_PIECETABLE : BLACK_PASSEDPAWN_PIECETABLE)[sq];
        passed += v;
        if (own_pawn_hits & square_bb(sq)) passed_protected += v;
        if (lone && enemy_ahead) passed_blocked += v;
        free_passers += free;
    }
    t.passers_mg = static_cast<int16_t>((passed + passed_protected - passed_blocked) / 2);
    t.passers_eg = static_cast<int16_t>(passed + passed_protected - passed_blocked / 2 + 50 * free_passers);

    const int last = us.attack_record_count - 1;
    int activity = 0;
    for (int i = 2; i < last; ++i) {
        const bitboard safe = us.attack_records[i].squares & ~enemy_pawn_hits & ~us.occupied;
        activity += (bb_popcount(safe) + bb_popcount(safe & CENTRE_BLOCK)) * ACTIVITYVALUE[us.attack_records[i].type];
    }
    t.activity = static_cast<int16_t>(activity);
    if (!king_safety) return t;

    const int ks = bb_lsb(us.pieces[king]);
    const bitboard zone = us.pieces[king] | oracle_king_attacks[ks];
    int defence = 0, attack = 0;
    for (int i = 0; i < us.attack_record_count; ++i) defence += bb_popcount(us.attack_records[i].squares & zone);
    for (int i = 0; i < them.attack_record_count; ++i) attack += bb_popcount(them.attack_records[i].squares & zone);
    int shelter = bb_popcount(us.pieces[pawn] & oracle_king_pawn_shield[ks]) +
                  (ks == 0 || ks == 7 || ks == 56 || ks == 63) +
                  bb_popcount((us.pieces[bishop] | us.pieces[knight]) & oracle_king_attacks[ks]);
    const int16_t shield_by_count[] = {-60, -30, 0, 10, 15};
    t.king_shield = shield_by_count[std::min(shelter, 4)];
    const int threat = 2 * attack + 12 - defence - (shelter - 1) * (shelter - 1);
    t.king_threat = static_cast<int16_t>(threat > 0 ? threat * threat : threat / 2);
    int before = 0;
    for (int rr = square_rank(ks) + up; rr >= 0 && rr < 8; rr += up)
        before += has(us.pieces[pawn] | them.pieces[pawn], square_file(ks), rr);
    t.king_open = static_cast<int16_t>(before == 0 ? -30 : before == 1 ? -15 : 0);
    return t;
}

// Pawn structures where the file and span masks are easy to get wrong:
// edge files, tripled pawns, passers beside and behind enemy pawns, blocked
// and watched paths, both colours.
const char* const PAWN_STRUCTURE_FENS[] = {
    "4k3/p6p/8/P6P/8/P6P/8/4K3 w - - 0 1",
    "4k3/1p6/1p6/8/1P6/1P6/1P6/4K3 b - - 0 1",
    "4k3/8/2p5/1P1P4/8/8/6pP/4K3 w - - 0 1",
    "2r1k3/2P5/8/3n4/P7/1p6/8/4K3 w - - 0 1",
    "r3k2r/pp3p1p/2p3p1/3P4/1P2P3/8/P4PPP/R3K2R w KQkq - 0 1",
    "8/5k2/8/pP6/P7/6K1/7p/8 b - - 0 1",
};

TEST_F(EvalTest, TermsMatchAPlainCountSquareBySquare) {
    std::vector<Board> boards;
    for (const char* fen : PAWN_STRUCTURE_FENS) boards.push_back(board_of(fen));
    for (const Board& b : random_game_positions(5, 20, 200)) boards.push_back(b);
    for (const Board& b : boards) {
        EvalTerms t;
        eval_compute_terms(&b, &t);
        for (int c = white; c <= black; ++c) {
            const EvalSideTerms want = plain_terms(b, c, t.king_safety);
            const EvalSideTerms& got = t.side[c];
            const std::string where = fen_of(b) + (c == white ? " white" : " black");
            ASSERT_EQ(got.passers_mg, want.passers_mg) << where;
            ASSERT_EQ(got.passers_eg, want.passers_eg) << where;
            ASSERT_EQ(got.protected_pawns, want.protected_pawns) << where;
            ASSERT_EQ(got.doubled_pawns, want.doubled_pawns) << where;
            ASSERT_EQ(got.isolated_pawns, want.isolated_pawns) << where;
            ASSERT_EQ(got.activity, want.activity) << where;
            ASSERT_EQ(got.king_shield, want.king_shield) << where;
            ASSERT_EQ(got.king_threat, want.king_threat) << where;
            ASSERT_EQ(got.king_open, want.king_open) << where;
        }
    }
}

TEST_F(EvalTest, OtherSideToMoveNegates) {
    for (const Board& a : random_game_positions(11, 10, 160)) {
        Board b = a;
        b.side_to_move = static_cast<uint8_t>(1 - a.side_to_move);
        ASSERT_EQ(eval_evaluate(&b), static_cast<int16_t>(-eval_evaluate(&a))) << fen_of(a);
    }
}

TEST_F(EvalTest, ContemptRange) {
    eval_set_contempt_factor(250);
    EXPECT_EQ(configured_contempt.load(), 250);
    eval_set_contempt_factor(-250);
    EXPECT_EQ(configured_contempt.load(), -250);
    eval_set_contempt_factor(0);
    EXPECT_EQ(configured_contempt.load(), 0);
    EXPECT_FATAL_EXIT(eval_set_contempt_factor(251), "^contempt was too big 251 vs max 250\n$");
    EXPECT_FATAL_EXIT(eval_set_contempt_factor(-251), "^contempt was too small -251 vs min -250\n$");
}

}  // namespace
