/*
 * Checks a Board's redundant fields against values worked out afresh, and compares two Boards
 * field by field; the first mismatch comes back as text, agreement as an empty string. The fault
 * check goes from placement to hash, scores and the current history entry, so the piece counts
 * rest on bitboards already known not to overlap. Staleness is found by recomputing the derived
 * knowledge on a copy and handing both boards to the knowledge comparison. The boards passed in
 * are not written to.
 */
#include "board_check.h"

#include <cstring>

#include "board/derived.h"
#include "board/zobrist.h"
#include "eval/piece_tables.h"

namespace {
std::string square_name(int sq) {
    return std::string{static_cast<char>('a' + square_file(sq)), static_cast<char>('1' + square_rank(sq))};
}

std::string colour_name(int c) { return c == white ? "white" : "black"; }

std::string placement_fault(const Board& board) {
    int type_of[64];
    for (int& t : type_of) t = no_piece;
    bitboard seen = 0;
    for (int c = white; c <= black; ++c)
        for (int t = king; t <= pawn; ++t) {
            // A copy, because the loop below empties it while filling type_of.
            bitboard pieces = board.sides[c].pieces[t];
            // Tested before these squares join seen, so an overlap with an earlier type or with
            // the other colour shows; the lowest shared square is named.
            if (seen & pieces) return "two pieces on " + square_name(bb_lsb(seen & pieces));
            seen |= pieces;
            while (pieces) type_of[bb_pop_lsb(pieces)] = t;
        }
    // Empty squares are compared too: type_of holds no_piece there, so a mailbox entry left behind
    // on a vacated square is reported.
    for (int sq = 0; sq < 64; ++sq)
        if (board.mailbox[sq] != type_of[sq])
            return "mailbox holds " + std::to_string(board.mailbox[sq]) + " on " + square_name(sq) +
                   ", the bitboards " + std::to_string(type_of[sq]);
    return "";
}

// The stored widths are the engine's: a fresh sum is compared as it would be kept.
std::string score_fault(const Board& board, int c) {
    const Side& s = board.sides[c];
    int phase = 0, material = 0;
    // Starts at queen, so kings add nothing to phase or material; the piece-square sums below take
    // the whole side.
    for (int t = queen; t <= pawn; ++t) {
        phase += bb_popcount(s.pieces[t]) * EVAL_PHASE[t];
        material += bb_popcount(s.pieces[t]) * EVAL_PIECE[t];
    }
    const int mg = static_cast<int16_t>(eval_count_psqt(&s, MG_PIECETABLE[c]));
    const int eg = static_cast<int16_t>(eval_count_psqt(&s, EG_PIECETABLE[c]));
    const std::string who = colour_name(c) + " ";
    // Compared modulo 256: a fresh sum of 260 matches a stored 4. The message prints the sum
    // before narrowing.
    if (s.phase != static_cast<uint8_t>(phase))
        return who + "phase " + std::to_string(s.phase) + ", fresh " + std::to_string(phase);
    if (s.material != static_cast<int16_t>(material))
        return who + "material " + std::to_string(s.material) + ", fresh " + std::to_string(material);
    if (s.psqt_mg != mg) return who + "psqt_mg " + std::to_string(s.psqt_mg) + ", fresh " + std::to_string(mg);
    if (s.psqt_eg != eg) return who + "psqt_eg " + std::to_string(s.psqt_eg) + ", fresh " + std::to_string(eg);
    // A count equal to the capacity is a full list and passes.
    if (s.attack_record_count > ATTACK_RECORD_CAPACITY) return who + "attack records overran";
    return "";
}

std::string entry_difference(const HistoryEntry& a, const HistoryEntry& b, int index) {
    // Names the first differing field in this order; a null pointer means the entries are equal.
    const char* field = a.hash != b.hash                       ? "hash"
                        : a.en_passant != b.en_passant         ? "en_passant"
                        : a.castling != b.castling             ? "castling"
                        : a.captured != b.captured             ? "captured"
                        : a.halfmove_clock != b.halfmove_clock ? "halfmove_clock"
                                                               : nullptr;
    // The name is built only for a difference: the walks compare every entry
    // of the ring at every node.
    return field ? "history[" + std::to_string(index) + "]." + field : "";
}
}  // namespace

std::string board_check_fault(const Board& board) {
    if (board.side_to_move > black) return "side to move " + std::to_string(board.side_to_move);
    std::string fault = placement_fault(board);
    if (!fault.empty()) return fault;
    const uint64_t full = zobrist_full_hash(&board);
    if (board_hash(&board) != full)
        return "hash " + std::to_string(board_hash(&board)) + ", from scratch " + std::to_string(full);
    for (int c = white; c <= black; ++c)
        if (!(fault = score_fault(board, c)).empty()) return fault;
    const HistoryEntry& e = board_current(&board);
    const bitboard rook_homes = square_bb(0) | square_bb(7) | square_bb(56) | square_bb(63);
    // The rights are a mask of rook squares. An empty mask passes, and whether a rook still stands
    // on a marked square is not tested here.
    if (e.castling & ~rook_homes) return "castling right off a rook home square";
    // Clears the lowest set bit: an empty mask or a single square leaves zero, while bits 16 and
    // 18 together leave bit 18 and fail.
    if (e.en_passant & (e.en_passant - 1)) return "more than one en-passant square";
    if (e.captured > no_piece) return "captured piece type " + std::to_string(e.captured);
    return "";
}

std::string board_check_knowledge_difference(const Board& a, const Board& b) {
    for (int c = white; c <= black; ++c) {
        const Side& x = a.sides[c];
        const Side& y = b.sides[c];
        const std::string who = colour_name(c) + " ";
        if (x.occupied != y.occupied) return who + "occupied";
        if (x.attacks != y.attacks) return who + "attacks";
        for (int t = king; t <= pawn; ++t)
            if (x.threats[t] != y.threats[t]) return who + "threats[" + std::to_string(t) + "]";
        // Compared before the records, so that one count serves both lists below; the capacity
        // bound there keeps the index inside the arrays even when the count is too large.
        if (x.attack_record_count != y.attack_record_count) return who + "attack_record_count";
        for (int i = 0; i < x.attack_record_count && i < ATTACK_RECORD_CAPACITY; ++i)
            if (x.attack_records[i].type != y.attack_records[i].type ||
                x.attack_records[i].squares != y.attack_records[i].squares)
                return who + "attack_records[" + std::to_string(i) + "]";
    }
    return "";
}

std::string board_check_stale_knowledge(const Board& board) {
    Board fresh = board;
    derived_knowledge_compute(&fresh);
    return board_check_knowledge_difference(fresh, board);
}

std::string board_check_difference(const Board& before, const Board& after, int written) {
    if (before.side_to_move != after.side_to_move) return "side to move";
    if (before.root_side != after.root_side) return "root side";
    // Once the indices are known to be equal, the one from before serves for both rings below.
    if (before.history_index != after.history_index) return "history index";
    for (int c = white; c <= black; ++c) {
        const Side& x = before.sides[c];
        const Side& y = after.sides[c];
        const std::string who = colour_name(c) + " ";
        for (int t = king; t <= pawn; ++t)
            if (x.pieces[t] != y.pieces[t]) return who + "pieces[" + std::to_string(t) + "]";
        if (x.phase != y.phase) return who + "phase";
        if (x.material != y.material) return who + "material";
        if (x.psqt_mg != y.psqt_mg) return who + "psqt_mg";
        if (x.psqt_eg != y.psqt_eg) return who + "psqt_eg";
    }
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        // Steps from the current entry up to entry i around the ring; adding HISTORY_SIZE keeps
        // the remainder from going negative. With index 5 and written 1, entry 6 gives 1 and is
        // skipped, entry 5 gives 0 and is compared, and entry 4 gives HISTORY_SIZE - 1 and is
        // compared.
        const int above = (i - before.history_index + HISTORY_SIZE) % HISTORY_SIZE;
        if (above >= 1 && above <= written) continue;
        const std::string d = entry_difference(before.history[i], after.history[i], i);
        if (!d.empty()) return d;
    }
    // The bitboards can agree while the mailbox does not, so it is compared on its own.
    for (int sq = 0; sq < 64; ++sq)
        if (before.mailbox[sq] != after.mailbox[sq]) return "mailbox[" + square_name(sq) + "]";
    return "";
}
