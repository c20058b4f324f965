/*
 * Turns FEN text into a Board and writes a Board back as FEN or as a diagram. Reading runs in a
 * fixed order: the pieces are placed, the derived knowledge is computed from them, the position is
 * checked, and then castling rights, en-passant square, hash and running scores are filled in,
 * since later steps read what earlier ones stored. Bad syntax and unsupported positions go to
 * require, whereas castling rights and en-passant squares that the pieces do not back are dropped
 * silently.
 */
#include "board/fen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/derived.h"
#include "board/piece_letters.h"
#include "board/require.h"
#include "board/square_text.h"
#include "board/zobrist.h"
#include "eval/piece_tables.h"
#include "moves/attacks.h"

namespace {
// Upper case for White, lower case for Black.
int piece_from_letter(char ch) {
    return piece_type_of_letter(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
}
char letter_of(int type, bool is_white) {
    return is_white ? static_cast<char>(piece_letter(type) - 'a' + 'A') : piece_letter(type);
}

// Sets only the piece bitboard and the mailbox; occupancy and attacks stay unset until
// derived_knowledge_compute runs. The mailbox holds the type without its colour, so the writers
// below look the colour up in White's bitboards.
void put_piece(Board* b, int c, int t, int sq) {
    b->sides[c].pieces[t] |= square_bb(sq);
    b->mailbox[sq] = static_cast<uint8_t>(t);
}

// Positions the move generator and the search cannot play are refused: the
// generator assumes one king per colour, pawns off the back ranks, at most 16
// pieces per colour (the attack-record list) and a legal side not to move.
const char* unsupported_reason(const Board* b) {
    for (int c = white; c <= black; ++c) {
        const bitboard* p = b->sides[c].pieces;
        if (bb_popcount(p[king]) != 1) return "each side needs exactly one king";
    }
    for (int c = white; c <= black; ++c) {
        const bitboard* p = b->sides[c].pieces;
        if (p[pawn] & (BB_RANKS[0] | BB_RANKS[7])) return "pawn on the first or last rank";
        if (bb_popcount(b->sides[c].occupied) > 16) return "more than 16 pieces of one colour";
        const int pawns = bb_popcount(p[pawn]);
        if (pawns > 8) return "more than 8 pawns of one colour";
        // Counts pieces beyond the starting set, each of which must have cost a pawn. With 7 pawns
        // and 3 queens, extra(queen, 1) is 2 but only 1 pawn is missing, so the position is
        // refused; with 6 pawns it passes.
        auto extra = [&](int t, int base) { return bb_popcount(p[t]) > base ? bb_popcount(p[t]) - base : 0; };
        const int promoted = extra(queen, 1) + extra(rook, 2) + extra(bishop, 2) + extra(knight, 2);
        if (promoted > 8 - pawns) return "more promoted pieces than missing pawns";
    }
    if (board_king_attacked(b, 1 - b->side_to_move)) return "the side not to move is in check";
    return nullptr;
}

// The castling letters in the order they are written, each with the rook home
// square that stands for its right.
struct CastlingLetter {
    char letter;
    int rook_home;
};
// A right is stored as the bit of its rook's home square. Reader and writer share this table, and
// its order gives the KQkq order of the output.
constexpr CastlingLetter CASTLING_LETTERS[4] = {{'K', CASTLING_ROOK_FROM[white][king_side]},
                                                {'Q', CASTLING_ROOK_FROM[white][queen_side]},
                                                {'k', CASTLING_ROOK_FROM[black][king_side]},
                                                {'q', CASTLING_ROOK_FROM[black][queen_side]}};

const CastlingLetter* castling_letter(char letter) {
    for (const CastlingLetter& right : CASTLING_LETTERS)
        if (right.letter == letter) return &right;
    return nullptr;
}

// Drops castling rights whose king or rook is not on its home square.
bitboard backed_castling(const Board* b, bitboard rights) {
    bitboard kept = 0;
    for (int c = white; c <= black; ++c) {
        const Side& s = b->sides[c];
        if (!(s.pieces[king] & square_bb(CASTLING_KING_HOME[c]))) continue;
        for (const int side : {king_side, queen_side}) {
            const bitboard home = square_bb(CASTLING_ROOK_FROM[c][side]);
            if (s.pieces[rook] & home) kept |= rights & home;
        }
    }
    return kept;
}

// An en-passant square is kept only when a double push can have produced it
// from a legal position and a pawn of the side to move can capture there.
bool en_passant_plausible(const Board* b, int sq) {
    // Expects current derived knowledge, as the pawn attacks come from the attack records. Example
    // with White to move and e6 (44): the rank is 5, the pusher stands on e5 (36) and its origin
    // is e7 (52).
    const int us = b->side_to_move, them = 1 - us;
    const Side& mine = b->sides[us];
    if (!(derived_pawn_attacks(mine) & square_bb(sq))) return false;
    const int rank = square_rank(sq);
    // Must precede the steps of 8 below: from these ranks both neighbours lie on the board, so
    // square_bb gets a valid shift count.
    if (rank != (us == white ? 5 : 2)) return false;
    const int pusher = us == white ? sq - 8 : sq + 8;  // the pawn that just moved
    const int origin = us == white ? sq + 8 : sq - 8;  // its start square
    const bitboard all = b->sides[white].occupied | b->sides[black].occupied;
    if (all & (square_bb(sq) | square_bb(origin))) return false;
    if (!(b->sides[them].pieces[pawn] & square_bb(pusher))) return false;
    // Before the push the side now to move must not have been in check.
    Board before = *b;
    // Takes the double push back: the pusher bit is known to be set and the origin bit clear, so
    // the exclusive-or moves the pawn. The copy's mailbox stays as it was, because the
    // recomputation reads only the piece bitboards.
    before.sides[them].pieces[pawn] ^= square_bb(pusher) | square_bb(origin);
    derived_knowledge_compute(&before);
    return !board_in_check(&before);
}

// The running sums counted afresh from the pieces; make and take-back keep
// them from here on.
void fill_scores(Board* b) {
    for (int c = white; c <= black; ++c) {
        Side& s = b->sides[c];
        int phase = 0, material = 0;
        for (int t = queen; t <= pawn; ++t) {
            const int n = bb_popcount(s.pieces[t]);
            phase += n * EVAL_PHASE[t];
            material += n * EVAL_PIECE[t];
        }
        s.phase = static_cast<uint8_t>(phase);
        s.material = static_cast<int16_t>(material);
        s.psqt_mg = static_cast<int16_t>(eval_count_psqt(&s, MG_PIECETABLE[c]));
        s.psqt_eg = static_cast<int16_t>(eval_count_psqt(&s, EG_PIECETABLE[c]));
    }
}
}  // namespace

Board parsing_from_fen_parts(char** parts, int count) {
    require(count >= 4, "FEN was not comprised of at least 4 parts\n");

    char* placement = parts[0];
    char* ranks[8] = {};
    int rank_count = 0;
    const size_t placement_length = std::strlen(placement);
    for (size_t i = 0; i < placement_length; ++i)
        if (placement[i] == '/') placement[i] = '\0';
    // Empty stretches are skipped, so a doubled slash does not count as a rank. Counting goes on
    // past 8 while storing stops, so a ninth rank is reported by the require below without a write
    // beyond the array.
    for (size_t i = 0; i < placement_length;) {
        if (placement[i] == '\0') {
            ++i;
            continue;
        }
        if (rank_count < 8) ranks[rank_count] = placement + i;
        ++rank_count;
        i += std::strlen(placement + i);
    }
    require(rank_count == 8, "FEN board was not comprised of 8 ranks: '%s'\n", placement);

    Board board;
    std::memset(&board, 0, sizeof board);
    // Zero is the king's type, so a merely cleared mailbox would read as 64 kings.
    std::memset(board.mailbox, no_piece, sizeof board.mailbox);

    for (int i = 0; i < 8; ++i) {
        const char* field = ranks[i];
        const size_t length = std::strlen(field);
        require(length >= 1 && length <= 8, "FEN rank could not be parsed\n");
        int file = 0;
        for (size_t k = 0; k < length; ++k) {
            const char ch = field[k];
            const int t = piece_from_letter(ch);
            if (t != no_piece) {
                require(file < 8, "FEN rank could not be parsed\n");
                // Ranks arrive from the eighth down: i = 0 with file 0 gives 56, which is a8.
                put_piece(&board, ch >= 'a' ? black : white, t, (7 - i) * 8 + file);
                ++file;
            } else if (ch >= '1' && ch <= '8') {
                file += ch - '0';
                require(file <= 8, "FEN rank could not be parsed\n");
            } else {
                require(false, "FEN unknown symbol: %c\n", ch);
            }
        }
    }

    const char side = parts[1][0];
    require(side == 'w' || side == 'b', "FEN unknown symbol: %s\n", parts[1]);
    board.side_to_move = board.root_side = side == 'w' ? white : black;

    bitboard castling = 0;
    // A dash ends the scan, so "-" yields no rights; a repeated letter sets the same bit again.
    for (const char* p = parts[2]; *p && *p != '-'; ++p) {
        const CastlingLetter* right = castling_letter(*p);
        require(right != nullptr, "FEN unknown symbol(s): %s\n", parts[2]);
        if (right != nullptr) castling |= square_bb(right->rook_home);
    }

    uint8_t clock = 0;
    // strtoll gives 0 for text that does not start with a number, and the cast keeps the low eight
    // bits.
    if (count >= 5 && parts[4][0] != '-') clock = static_cast<uint8_t>(std::strtoll(parts[4], nullptr, 10));

    // Has to run before the checks and the en-passant test, which read the occupancy and the
    // attack records.
    derived_knowledge_compute(&board);
    const char* reason = unsupported_reason(&board);
    require(reason == nullptr, "FEN position not supported: %s\n", reason ? reason : "");

    HistoryEntry& entry = board.history[0];
    entry.castling = backed_castling(&board, castling);
    entry.captured = no_piece;
    entry.halfmove_clock = clock;

    const char* ep = parts[3];
    if (ep[0] != '-') {
        const int sq = square_from_text(ep);
        require(sq >= 0, "illegal uci square: %s", ep);
        // A rejected square leaves en_passant at the zero from memset, so the hash below equals
        // that of the same position given with a dash.
        if (en_passant_plausible(&board, sq)) entry.en_passant = square_bb(sq);
    }

    entry.hash = zobrist_full_hash(&board);
    fill_scores(&board);
    return board;
}

Board parsing_from_fen(const char* fen) {
    // The split writes terminators into the text and the field pointers point into this copy, so
    // it must live until the parse returns.
    std::string copy(fen);
    char* fields[6];
    int count = 0;
    for (size_t i = 0; i < copy.size() && count < 6;) {
        if (copy[i] == ' ') {
            ++i;
            continue;
        }
        fields[count++] = &copy[i];
        while (i < copy.size() && copy[i] != ' ') ++i;
        if (i < copy.size()) copy[i++] = '\0';
    }
    require(count >= 4, "FEN was not comprised of at least 4 parts: '%s'\n", fen);
    return parsing_from_fen_parts(fields, count);
}

void parsing_to_fen(const Board* board, char* out) {
    char* p = out;
    bitboard whites = 0;
    for (int t = king; t <= pawn; ++t) whites |= board->sides[white].pieces[t];
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int sq = rank * 8 + file;
            const int t = board->mailbox[sq];
            if (t >= no_piece) {
                ++empty;
                continue;
            }
            // A run of empty squares is written once a piece or the rank's end closes it: a lone
            // pawn on e4 gives 4, then P, then 3 from the line after the loop.
            if (empty) *p++ = static_cast<char>('0' + empty);
            empty = 0;
            *p++ = letter_of(t, (whites & square_bb(sq)) != 0);
        }
        if (empty) *p++ = static_cast<char>('0' + empty);
        if (rank > 0) *p++ = '/';
    }
    const HistoryEntry& e = board_current(board);
    *p++ = ' ';
    *p++ = board->side_to_move == white ? 'w' : 'b';
    *p++ = ' ';
    if (!e.castling) *p++ = '-';
    for (const CastlingLetter& right : CASTLING_LETTERS)
        if (e.castling & square_bb(right.rook_home)) *p++ = right.letter;
    *p++ = ' ';
    if (e.en_passant) {
        p = square_to_text(bb_lsb(e.en_passant), p);
    } else {
        *p++ = '-';
    }
    // Also supplies the string's terminator, which none of the writes above add. The full-move
    // number is not written.
    std::snprintf(p, 8, " %d", e.halfmove_clock);
}

void parsing_printboard(const Board* board) {
    bitboard whites = 0;
    for (int t = king; t <= pawn; ++t) whites |= board->sides[white].pieces[t];
    std::printf("  -----------------\n");
    for (int rank = 7; rank >= 0; --rank) {
        std::printf("%d| ", rank + 1);
        for (int file = 0; file < 8; ++file) {
            const int sq = rank * 8 + file;
            const int t = board->mailbox[sq];
            char ch;
            if (t < no_piece) ch = letter_of(t, (whites & square_bb(sq)) != 0);
            else ch = ((file + rank) % 2 == 0) ? '+' : ' ';
            std::printf("%c ", ch);
        }
        std::printf("|\n");
    }
    std::printf("  -----------------\n");
    std::printf("   A B C D E F G H\n");
    const HistoryEntry& e = board_current(board);
    std::printf("\nhash: %llu", static_cast<unsigned long long>(e.hash));
    if (e.en_passant) {
        // One byte longer than the square's text and zero-filled, because square_to_text adds no
        // terminator.
        char square[SQUARE_TEXT_LENGTH + 1] = {};
        square_to_text(bb_lsb(e.en_passant), square);
        std::printf("\nen passant: %s", square);
    }
    char fen[FEN_BUFFER_SIZE];
    parsing_to_fen(board, fen);
    std::printf("\nfen: ");
    std::printf("%s", fen);
    std::printf("\n");
    std::fflush(stdout);
}
