#include "uci/san.h"

#include <cstring>

#include "board/piece_letters.h"
#include "board/require.h"
#include "board/square_text.h"
#include "moves/attacks.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "uci/words.h"

// The reader is deliberately loose: it keeps only the coordinate characters
// and a few markers, finds the moving piece from the target square, and lets
// the legality test reject whatever the loose reading got wrong.

namespace {

constexpr int SAN_MAX_LENGTH = 7;
constexpr int SAN_MAX_COORDINATES = 4;

int square_or_die(const char* text) {
    const int sq = square_from_text(text);
    require(sq >= 0, "illegal uci square: %s", text);
    return sq;
}

// Piece letters are upper case in SAN, whichever side moves.
piecetype piece_from_letter(char ch) {
    if (ch < 'A' || ch > 'Z') return no_piece;
    return static_cast<piecetype>(piece_type_of_letter(static_cast<char>(ch - 'A' + 'a')));
}

// Promotion field of the move code: "K" stands for no promotion, anything
// unknown gets the code that no legal move carries.
int promotion_from_letter(char ch) {
    const piecetype t = piece_from_letter(ch);
    if (t == king) return 0;
    return t;  // no_piece is 6
}

struct SanText {
    piecetype piece = pawn;
    bool capture = false;
    int promotion = 0;
    char coordinates[SAN_MAX_COORDINATES + 1] = {};
    int count = 0;
};

SanText scan(const char* text) {
    SanText san;
    const piecetype lead = piece_from_letter(text[0]);
    if (lead != no_piece) {
        san.piece = lead;
        ++text;
    }
    for (; *text; ++text) {
        const char ch = *text;
        if (square_text_is_file(ch) || square_text_is_rank(ch)) {
            require(san.count < SAN_MAX_COORDINATES, "san parse error (2) \n");
            san.coordinates[san.count++] = ch;
        } else if (ch == 'x') {
            san.capture = true;
        } else if (ch == '=') {
            san.promotion = promotion_from_letter(text[1]);
            break;
        }
        // Check marks, annotations, ';' and the line end carry nothing.
    }
    return san;
}

bitboard pawn_push_sources(const Board* board, int to, bitboard candidates) {
    const bool is_white = board->side_to_move == white;
    const int back = is_white ? -1 : 1;
    const int file = square_file(to);
    bitboard sources = 0;
    for (int steps = 1; steps <= 2; ++steps) {
        const int rank = square_rank(to) + back * steps;
        if (rank >= 0 && rank < 8) sources |= BB_FILES[file] & BB_RANKS[rank];
    }
    return candidates & sources;
}

bitboard pawn_capture_sources(const Board* board, int to, bitboard candidates) {
    const int rank = square_rank(to) + (board->side_to_move == white ? -1 : 1);
    if (rank < 0 || rank >= 8) return 0;
    return candidates & BB_RANKS[rank];
}

bitboard piece_sources(const Board* board, piecetype piece, int to, bitboard candidates) {
    const bitboard occupied = board->sides[white].occupied | board->sides[black].occupied;
    bitboard reach = 0;
    switch (piece) {
        case king: reach = oracle_king_attacks[to]; break;
        case knight: reach = oracle_knight_attacks[to]; break;
        case bishop: reach = bishop_attacks(to, occupied); break;
        case rook: reach = rook_attacks(to, occupied); break;
        default: reach = queen_attacks(to, occupied); break;
    }
    return candidates & reach;
}

// When the text alone does not single out one piece, a pinned one is the
// less likely mover.
bitboard without_pinned(const Board* board, bitboard candidates) {
    if (bb_popcount(candidates) < 2) return candidates;
    return candidates & ~movegen_get_pinned(board, static_cast<color>(board->side_to_move));
}

// From square of a move to `to` by one of the candidates; -1 when none fits.
int find_from_square(const Board* board, const SanText& san, int to, bitboard candidates) {
    if (san.piece == pawn && !san.capture) {
        const bitboard sources = pawn_push_sources(board, to, candidates);
        require(sources != 0, "san parse error (4)\n");
        // The pawn nearest the target moves: a pawn in front blocks the one behind.
        return board->side_to_move == white ? bb_msb(sources) : bb_lsb(sources);
    }
    const bitboard sources = san.piece == pawn ? pawn_capture_sources(board, to, candidates)
                                               : piece_sources(board, san.piece, to, candidates);
    const bitboard movers = without_pinned(board, sources);
    return movers ? bb_lsb(movers) : -1;
}

}  // namespace

Move parsing_move_from_san(const Board* board, const char* text) {
    const bool is_white = board->side_to_move == white;
    if (word_starts_with(text, "O-O-O")) return is_white ? MOVE_WHITE_CASTLE_QUEEN : MOVE_BLACK_CASTLE_QUEEN;
    if (word_starts_with(text, "O-O")) return is_white ? MOVE_WHITE_CASTLE_KING : MOVE_BLACK_CASTLE_KING;

    require(std::strlen(text) <= SAN_MAX_LENGTH, "san parse error: move string was too long (1)");
    const SanText san = scan(text);
    const char* coordinates = san.coordinates;

    int from = -1;
    int to = -1;
    if (san.count == SAN_MAX_COORDINATES) {
        from = square_or_die(coordinates);
        to = square_or_die(coordinates + 2);
    } else {
        require(san.count >= 2, "illegal uci square: %s", coordinates);
        bitboard mask = ~bitboard{0};
        if (san.count == 3) {
            const char hint = coordinates[0];
            mask = square_text_is_rank(hint) ? BB_RANKS[hint - '1'] : BB_FILES[hint - 'a'];
            ++coordinates;
        }
        to = square_or_die(coordinates);
        const bitboard candidates = board->sides[board->side_to_move].pieces[san.piece] & mask;
        from = find_from_square(board, san, to, candidates);
    }

    const Move move = from < 0 ? Move{0} : make_move(from, to, san.promotion);
    require(from >= 0 && parsing_is_valid_move(board, move), "san parse error (5)\n");
    return move;
}
