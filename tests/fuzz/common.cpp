#include "common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/require.h"
#include "board/zobrist.h"
#include "eval/piece_tables.h"
#include "moves/attacks.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"

namespace {
[[noreturn]] void throw_fatal() {
    std::fflush(stdout);
    throw FuzzFatal{};
}

std::string square_name(int sq) {
    return std::string{static_cast<char>('a' + square_file(sq)), static_cast<char>('1' + square_rank(sq))};
}

std::string side_difference(const Side& a, const Side& b, int c) {
    const std::string who = c == white ? "white " : "black ";
    for (int t = king; t <= pawn; ++t)
        if (a.pieces[t] != b.pieces[t]) return who + "pieces[" + std::to_string(t) + "]";
    if (a.phase != b.phase) return who + "phase";
    if (a.material != b.material) return who + "material";
    if (a.psqt_mg != b.psqt_mg) return who + "psqt_mg";
    if (a.psqt_eg != b.psqt_eg) return who + "psqt_eg";
    return "";
}

std::string entry_difference(const HistoryEntry& a, const HistoryEntry& b, int index) {
    const std::string where = "history[" + std::to_string(index) + "].";
    if (a.hash != b.hash) return where + "hash";
    if (a.en_passant != b.en_passant) return where + "en_passant";
    if (a.castling != b.castling) return where + "castling";
    if (a.captured != b.captured) return where + "captured";
    if (a.halfmove_clock != b.halfmove_clock) return where + "halfmove_clock";
    return "";
}
}  // namespace

void fuzz_init() {
    static bool done = false;
    if (done) return;
    done = true;
    attacks_init();
    zobrist_init();
    require_set_fail_handler(throw_fatal);
}

void fuzz_fail(const char* what, const std::string& detail) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n  %s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

int fuzz_split_fields(char* text, char** fields, int max_fields) {
    int count = 0;
    char* p = text;
    while (*p && count < max_fields) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        fields[count++] = p;
        while (*p && *p != ' ') ++p;
        if (*p) *p++ = '\0';
    }
    return count;
}

std::string fuzz_fen(const Board& board) {
    // The writer's contract is FEN_BUFFER_SIZE bytes; a heap block of exactly
    // that size lets the address sanitizer see any write past it.
    char* out = new char[FEN_BUFFER_SIZE];
    parsing_to_fen(&board, out);
    const size_t length = strnlen(out, FEN_BUFFER_SIZE);
    const std::string fen(out, length);
    delete[] out;
    FUZZ_CHECK(length < FEN_BUFFER_SIZE, "FEN without terminator");
    // 71 placement characters, side, castling, en passant and a 3-digit clock.
    FUZZ_CHECK(length <= 85, "FEN longer than 85 characters: " + fen);
    return fen;
}

std::string fuzz_board_difference(const Board& a, const Board& b) {
    if (a.side_to_move != b.side_to_move) return "side_to_move";
    if (a.root_side != b.root_side) return "root_side";
    if (a.history_index != b.history_index) return "history_index";
    for (int c = white; c <= black; ++c) {
        const std::string d = side_difference(a.sides[c], b.sides[c], c);
        if (!d.empty()) return d;
    }
    const int above = (a.history_index + 1) % HISTORY_SIZE;
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        if (i == above) continue;
        const std::string d = entry_difference(a.history[i], b.history[i], i);
        if (!d.empty()) return d;
    }
    for (int sq = 0; sq < 64; ++sq)
        if (a.mailbox[sq] != b.mailbox[sq]) return "mailbox[" + square_name(sq) + "]";
    return "";
}

std::string fuzz_derived_difference(const Board& a, const Board& b) {
    for (int c = white; c <= black; ++c) {
        const Side& x = a.sides[c];
        const Side& y = b.sides[c];
        const std::string who = c == white ? "white " : "black ";
        if (x.occupied != y.occupied) return who + "occupied";
        if (x.attacks != y.attacks) return who + "attacks";
        for (int t = king; t <= pawn; ++t)
            if (x.threats[t] != y.threats[t]) return who + "threats[" + std::to_string(t) + "]";
        if (x.attack_record_count != y.attack_record_count) return who + "attack_record_count";
        for (int i = 0; i < x.attack_record_count && i < ATTACK_RECORD_CAPACITY; ++i)
            if (x.attack_records[i].type != y.attack_records[i].type ||
                x.attack_records[i].squares != y.attack_records[i].squares)
                return who + "attack_records[" + std::to_string(i) + "]";
    }
    return "";
}

void fuzz_check_board(const Board& board, const char* context) {
    // Only a failing check pays for the text.
    auto where = [&] { return std::string(context) + ": " + fuzz_fen(board) + ": "; };
    FUZZ_CHECK(board.side_to_move <= black, where() + "side to move");
    bitboard seen = 0;
    for (int c = white; c <= black; ++c)
        for (int t = king; t <= pawn; ++t) {
            const bitboard pieces = board.sides[c].pieces[t];
            FUZZ_CHECK((seen & pieces) == 0, where() + "two pieces on one square");
            seen |= pieces;
        }
    for (int sq = 0; sq < 64; ++sq) {
        const int t = board.mailbox[sq];
        if (t == no_piece) {
            FUZZ_CHECK(!(seen & square_bb(sq)), where() + "mailbox empty on an occupied " + square_name(sq));
            continue;
        }
        FUZZ_CHECK(t < no_piece, where() + "mailbox holds " + std::to_string(t) + " on " + square_name(sq));
        const bitboard bit = square_bb(sq);
        FUZZ_CHECK((board.sides[white].pieces[t] | board.sides[black].pieces[t]) & bit,
                   where() + "mailbox and bitboards disagree on " + square_name(sq));
    }
    FUZZ_CHECK(board_hash(&board) == zobrist_full_hash(&board), where() + "stored hash differs from the full hash");
    for (int c = white; c <= black; ++c) {
        const Side& s = board.sides[c];
        int phase = 0, material = 0;
        for (int t = queen; t <= pawn; ++t) {
            phase += bb_popcount(s.pieces[t]) * EVAL_PHASE[t];
            material += bb_popcount(s.pieces[t]) * EVAL_PIECE[t];
        }
        FUZZ_CHECK(s.phase == static_cast<uint8_t>(phase), where() + "phase is not the fresh count");
        FUZZ_CHECK(s.material == static_cast<int16_t>(material), where() + "material is not the fresh count");
        FUZZ_CHECK(s.psqt_mg == static_cast<int16_t>(eval_count_psqt(&s, MG_PIECETABLE[c])),
                   where() + "psqt_mg is not the fresh count");
        FUZZ_CHECK(s.psqt_eg == static_cast<int16_t>(eval_count_psqt(&s, EG_PIECETABLE[c])),
                   where() + "psqt_eg is not the fresh count");
        FUZZ_CHECK(s.attack_record_count <= ATTACK_RECORD_CAPACITY, where() + "attack records overran");
    }
    const HistoryEntry& e = board_current(&board);
    const bitboard rook_homes = square_bb(0) | square_bb(7) | square_bb(56) | square_bb(63);
    FUZZ_CHECK((e.castling & ~rook_homes) == 0, where() + "castling right off a rook home square");
    FUZZ_CHECK((e.en_passant & (e.en_passant - 1)) == 0, where() + "more than one en-passant square");
    FUZZ_CHECK(e.captured <= no_piece, where() + "captured piece type");
}

namespace {
// The tactical list is the full list, in its order, cut down to captures (en
// passant included) and promotion pushes to a queen or a knight; in check
// it is the full list itself.
void check_tactical_moves(const Board& board, const MoveListEntry* full, int count, const std::string& position) {
    MoveListEntry tactical[MOVE_LIST_CAPACITY];
    const int tactical_count = board.side_to_move == white ? movegen_generate<white, false>(&board, tactical)
                                                           : movegen_generate<black, false>(&board, tactical);
    const bool in_check = board_in_check(&board);
    const bitboard en_passant = board_current(&board).en_passant;
    std::string expected, got;
    for (int i = 0; i < count; ++i) {
        const Move m = entry_move(full[i]);
        const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
        const bool capture = board.mailbox[to] != no_piece ||
                             (board.mailbox[from] == pawn && (en_passant & square_bb(to)) != 0);
        const bool promotion_push = !capture && (promotion == queen || promotion == knight);
        if (in_check || capture || promotion_push) expected += std::to_string(m) + " ";
    }
    for (int i = 0; i < tactical_count; ++i) got += std::to_string(entry_move(tactical[i])) + " ";
    FUZZ_CHECK(got == expected, position + ": tactical moves [" + got + "] are not the full list's [" + expected + "]");
}
}  // namespace

void fuzz_check_moves(const Board& board, const char* context) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int count = movegen_generate_legal(&board, list);
    const std::string position = std::string(context) + " " + fuzz_fen(board);
    FUZZ_CHECK(count >= 0 && count <= MOVE_LIST_CAPACITY, position + ": move count");
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(entry_score(list[i]) == 0, position + ": generated move with an ordering score");
    check_tactical_moves(board, list, count, position);
    for (int i = 0; i < count; ++i) {
        const Move move = entry_move(list[i]);
        char text[MOVE_TEXT_SIZE];
        parsing_move_to_text(move, text);
        const std::string where = position + " move " + text;
        FUZZ_CHECK(board.mailbox[move_from(move)] < no_piece, where + ": no piece on the from square");
        Board work = board;
        const int index = board.history_index;
        if (board.side_to_move == white) makemove_make<white>(&work, move);
        else makemove_make<black>(&work, move);
        FUZZ_CHECK(work.side_to_move != board.side_to_move, where + ": side to move unchanged");
        FUZZ_CHECK(work.history_index == static_cast<uint8_t>(index + 1), where + ": history index");
        fuzz_check_board(work, where.c_str());
        // The side that just moved may not stand in check.
        FUZZ_CHECK(!(work.sides[board.side_to_move].pieces[king] & work.sides[work.side_to_move].attacks),
                   where + ": the mover's king is attacked");
        if (board.side_to_move == white) makemove_takeback<black>(&work, move);
        else makemove_takeback<white>(&work, move);
        const std::string d = fuzz_board_difference(work, board);
        FUZZ_CHECK(d.empty(), where + ": take-back differs in " + d);
    }
}
