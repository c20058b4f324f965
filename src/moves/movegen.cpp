#include "moves/movegen.h"

#include <type_traits>

#include "board/castling.h"
#include "board/derived.h"
#include "moves/attacks.h"

namespace {
template <int shift>
constexpr bitboard shifted(bitboard b) {
    if constexpr (shift > 0) return b << shift;
    else return b >> -shift;
}

// Colour-relative pawn geometry.
template <color us>
struct PawnDirs {
    static constexpr int up = us == white ? 8 : -8;
    static constexpr int toward_h = us == white ? 9 : -7;  // capture toward the h-file
    static constexpr int toward_a = us == white ? 7 : -9;  // capture toward the a-file
    static constexpr bitboard start_rank = us == white ? BB_RANKS[1] : BB_RANKS[6];
    static constexpr bitboard promotion_rank = us == white ? BB_RANKS[7] : BB_RANKS[0];
};

// One entry per square of `to`, in increasing order, all from one square:
// the from part of the code is the same for each, only the to part changes.
inline void emit_all(MoveListEntry*& out, int from, bitboard to) {
    const MoveListEntry base = static_cast<MoveListEntry>(from);
    while (to) *out++ = base | static_cast<MoveListEntry>(bb_pop_lsb(to) << 6);
}

// One entry per target square of a pawn shift that stays off the last rank.
template <int shift>
inline void emit_pawn_steps(MoveListEntry*& out, bitboard to) {
    while (to) {
        const int sq = bb_pop_lsb(to);
        *out++ = static_cast<MoveListEntry>((sq - shift) | (sq << 6));
    }
}

// A pawn move onto the last rank, as four entries (q, n, r, b); in the quiet
// promotion step of the tactical mode only queen and knight.
template <bool under_promotions>
inline void emit_promotions(MoveListEntry*& out, int from, int to) {
    *out++ = make_move(from, to, queen);
    *out++ = make_move(from, to, knight);
    if (under_promotions) {
        *out++ = make_move(from, to, rook);
        *out++ = make_move(from, to, bishop);
    }
}

// Pawn moves of one shift: from every pawn of `pawns` onto `targets`.
// The promotion rank holds the highest squares for White and the lowest for
// Black, so splitting the targets there keeps increasing square order.
template <color us, int shift, bool under_promotions = true>
inline void pawn_moves(MoveListEntry*& out, bitboard pawns, bitboard targets) {
    const bitboard to = shifted<shift>(pawns) & targets;
    constexpr bitboard last = PawnDirs<us>::promotion_rank;
    if constexpr (us == white) emit_pawn_steps<shift>(out, to & ~last);
    for (bitboard promote = to & last; promote;) {
        const int sq = bb_pop_lsb(promote);
        emit_promotions<under_promotions>(out, sq - shift, sq);
    }
    if constexpr (us == black) emit_pawn_steps<shift>(out, to & ~last);
}

template <color us>
inline void pawn_captures_h(MoveListEntry*& out, bitboard pawns, bitboard targets) {
    pawn_moves<us, PawnDirs<us>::toward_h>(out, pawns & NOT_H, targets);
}
template <color us>
inline void pawn_captures_a(MoveListEntry*& out, bitboard pawns, bitboard targets) {
    pawn_moves<us, PawnDirs<us>::toward_a>(out, pawns & NOT_A, targets);
}
template <color us>
inline void pawn_double_pushes(MoveListEntry*& out, bitboard pawns, bitboard empty, bitboard targets) {
    constexpr int up = PawnDirs<us>::up;
    const bitboard one = shifted<up>(pawns & PawnDirs<us>::start_rank) & empty;
    bitboard to = shifted<up>(one) & empty & targets;
    emit_pawn_steps<2 * up>(out, to);
}

// Pinned sliders moving along their pin line (rays d1 and d2).
template <int d1, int d2>
inline void pinned_slider_moves(MoveListEntry*& out, bitboard pieces, bitboard occ, bitboard targets) {
    while (pieces) {
        const int from = bb_pop_lsb(pieces);
        bitboard to = (slide<d1>(from, occ) | slide<d2>(from, occ)) & targets;
        emit_all(out, from, to);
    }
}

template <color us>
inline void knight_moves(MoveListEntry*& out, bitboard knights, bitboard targets) {
    while (knights) {
        const int from = bb_pop_lsb(knights);
        bitboard to = oracle_knight_attacks[from] & targets;
        emit_all(out, from, to);
    }
}

inline void king_moves(MoveListEntry*& out, int ksq, bitboard targets) {
    bitboard to = oracle_king_attacks[ksq] & targets;
    emit_all(out, ksq, to);
}

// The nearer blocker of a ray when a second one stands behind it, else -1;
// second receives the square of the one behind.
template <int d>
inline int two_blockers(int ksq, bitboard occ, int& second) {
    bitboard blockers = oracle_sliding_attacks[ksq][d] & occ;
    if ((blockers & (blockers - 1)) == 0) return -1;  // fewer than two
    if constexpr (direction_is_positive(d)) {
        const int nearer = bb_lsb(blockers);
        second = bb_lsb(blockers & (blockers - 1));
        return nearer;
    } else {
        const int nearer = bb_msb(blockers);
        second = bb_msb(blockers ^ square_bb(nearer));
        return nearer;
    }
}

// The own piece pinned on ray d of the king, as a one-square set.
template <int d>
inline bitboard pin_on_ray(int ksq, bitboard occ, bitboard own, bitboard enemy_sliders) {
    // Most rays hold no enemy slider of their kind at all.
    if (!(oracle_sliding_attacks[ksq][d] & enemy_sliders)) return 0;
    int second = 0;
    const int nearer = two_blockers<d>(ksq, occ, second);
    if (nearer < 0) return 0;
    if ((own & square_bb(nearer)) && (enemy_sliders & square_bb(second))) return square_bb(nearer);
    return 0;
}

// The pinned pieces on each line through the king (a ray and its opposite),
// and all of them.
struct Pins {
    bitboard line_ns, line_ew, line_ne_sw, line_nw_se;
    bitboard all;
};

inline Pins compute_pins(int ksq, bitboard occ, bitboard own, bitboard enemy_orth, bitboard enemy_diag) {
    Pins p{};
    // Most kings see no enemy slider of the right kind on any line even on
    // an empty board: one test of the four rays of each kind settles them all.
    if (rook_lines(ksq) & enemy_orth) {
        p.line_ns = pin_on_ray<north>(ksq, occ, own, enemy_orth) | pin_on_ray<south>(ksq, occ, own, enemy_orth);
        p.line_ew = pin_on_ray<east>(ksq, occ, own, enemy_orth) | pin_on_ray<west>(ksq, occ, own, enemy_orth);
    }
    if (bishop_lines(ksq) & enemy_diag) {
        p.line_ne_sw = pin_on_ray<north_east>(ksq, occ, own, enemy_diag) |
                       pin_on_ray<south_west>(ksq, occ, own, enemy_diag);
        p.line_nw_se = pin_on_ray<north_west>(ksq, occ, own, enemy_diag) |
                       pin_on_ray<south_east>(ksq, occ, own, enemy_diag);
    }
    p.all = p.line_ns | p.line_ew | p.line_ne_sw | p.line_nw_se;
    return p;
}

// Squares from which an enemy pawn would attack a king of colour us on ksq.
template <color us>
inline bitboard pawn_checker_squares(int ksq) {
    const bitboard k = square_bb(ksq);
    if constexpr (us == white) return ((k & NOT_A) << 7) | ((k & NOT_H) << 9);
    else return ((k & NOT_A) >> 9) | ((k & NOT_H) >> 7);
}

// Moves of our free sliders of one kind (bishop: diagonals of bishops and
// queens; rook: orthogonals of rooks and queens), in increasing square
// order, read from the attack records instead of scanning the rays again:
// the records see through the enemy king only, and with us to move no
// slider of ours attacks it, so they hold exactly the attacks with every
// piece as occupancy.
template <piecetype kind>
inline void slider_moves_from_records(MoveListEntry*& out, const Side& me, bitboard free_pieces, bitboard targets) {
    const bitboard own_kind = me.pieces[kind];
    int kind_index = derived_first_record<kind>(me);
    int queen_index = derived_first_record<queen>(me);
    constexpr int first_ray = kind == bishop ? north_east : north;
    for (bitboard movers = own_kind | me.pieces[queen]; movers;) {
        const int from = bb_pop_lsb(movers);
        bitboard attacks;
        if (own_kind & square_bb(from)) {
            attacks = me.attack_records[kind_index++].squares;
        } else {
            const bitboard* rays = oracle_sliding_attacks[from];
            attacks = me.attack_records[queen_index++].squares &
                      (rays[first_ray] | rays[first_ray + 1] | rays[first_ray + 2] | rays[first_ray + 3]);
        }
        if (!(free_pieces & square_bb(from))) continue;
        bitboard to = attacks & targets;
        emit_all(out, from, to);
    }
}

template <color us>
uint8_t generate_in_check(const Board* b, MoveListEntry* list, int ksq, int checker_type, const Pins& pins) {
    constexpr color them = color(1 - us);
    const Side& me = b->sides[us];
    const Side& op = b->sides[them];
    const bitboard own = me.occupied, enemy = op.occupied, occ = own | enemy;
    MoveListEntry* out = list;

    bitboard target = 0;
    const bitboard orth = op.pieces[rook] | op.pieces[queen];
    const bitboard diag = op.pieces[bishop] | op.pieces[queen];
    auto add_ray = [&](auto dir, bitboard sliders) {
        constexpr int d = decltype(dir)::value;
        const bitboard ray = oracle_sliding_attacks[ksq][d];
        const bitboard blockers = ray & occ;
        if (!blockers) return;
        const int nearer = direction_is_positive(d) ? bb_lsb(blockers) : bb_msb(blockers);
        if (sliders & square_bb(nearer)) target |= ray ^ oracle_sliding_attacks[nearer][d];
    };
    if (checker_type == queen || checker_type == rook) {
        add_ray(std::integral_constant<int, north>{}, orth);
        add_ray(std::integral_constant<int, east>{}, orth);
        add_ray(std::integral_constant<int, south>{}, orth);
        add_ray(std::integral_constant<int, west>{}, orth);
    }
    if (checker_type == queen || checker_type == bishop) {
        add_ray(std::integral_constant<int, north_east>{}, diag);
        add_ray(std::integral_constant<int, south_east>{}, diag);
        add_ray(std::integral_constant<int, south_west>{}, diag);
        add_ray(std::integral_constant<int, north_west>{}, diag);
    }
    if (checker_type == knight) target = op.pieces[knight] & oracle_knight_attacks[ksq];
    if (checker_type == pawn) target = op.pieces[pawn] & pawn_checker_squares<us>(ksq);

    bitboard capture_targets = enemy & target;
    const bitboard ep = board_current(b).en_passant;
    if (ep) {
        const bitboard behind = us == white ? ep >> 8 : ep << 8;
        if (checker_type == pawn && (target & behind)) capture_targets |= ep;
    }

    const bitboard free_pieces = ~pins.all;
    const bitboard pawns = me.pieces[pawn] & free_pieces;
    const bitboard empty = ~occ;
    pawn_captures_h<us>(out, pawns, capture_targets);
    pawn_captures_a<us>(out, pawns, capture_targets);
    pawn_double_pushes<us>(out, pawns, empty, target);
    pawn_moves<us, PawnDirs<us>::up>(out, pawns, empty & target);
    knight_moves<us>(out, me.pieces[knight] & free_pieces, target & ~own);
    slider_moves_from_records<bishop>(out, me, free_pieces, target & ~own);
    slider_moves_from_records<rook>(out, me, free_pieces, target & ~own);
    king_moves(out, ksq, ~own & ~op.attacks);
    return static_cast<uint8_t>(out - list);
}

// Whether capturing en passant would open the king's rank: with the captured
// pawn gone, a new pin appears on the king's east or west ray.
template <color us>
inline bool en_passant_opens_rank(const Board* b, int ksq, bitboard ep, bitboard pinned) {
    constexpr color them = color(1 - us);
    const Side& me = b->sides[us];
    const Side& op = b->sides[them];
    const bitboard captured = us == white ? ep >> 8 : ep << 8;
    const bitboard occ = (me.occupied | op.occupied) & ~captured;
    const bitboard orth = op.pieces[rook] | op.pieces[queen];
    const bitboard pins = pin_on_ray<east>(ksq, occ, me.occupied, orth) | pin_on_ray<west>(ksq, occ, me.occupied, orth);
    return (pins & ~pinned) != 0;
}

// The right is held, the squares between king and rook are empty and none the
// king crosses or lands on is attacked; the king is not in check.
template <color us, castling_side side>
inline bool may_castle(bitboard rights, bitboard occ, bitboard attacked) {
    return (rights & square_bb(CASTLING_ROOK_FROM[us][side])) && !(occ & CASTLING_EMPTY[us][side]) &&
           !(attacked & CASTLING_SAFE[us][side]);
}
}  // namespace

template <piecetype t>
void movegen_add_attacks(MoveListEntry** cursor, bitboard pieces, bitboard occ, bitboard targets) {
    MoveListEntry* out = *cursor;
    while (pieces) {
        const int from = bb_pop_lsb(pieces);
        bitboard to = (t == bishop ? bishop_attacks(from, occ) : rook_attacks(from, occ)) & targets;
        emit_all(out, from, to);
    }
    *cursor = out;
}
template void movegen_add_attacks<bishop>(MoveListEntry**, bitboard, bitboard, bitboard);
template void movegen_add_attacks<rook>(MoveListEntry**, bitboard, bitboard, bitboard);

template <color us, bool all>
uint8_t movegen_generate(const Board* b, MoveListEntry* list) {
    constexpr color them = color(1 - us);
    const Side& me = b->sides[us];
    const Side& op = b->sides[them];
    const bitboard own = me.occupied, enemy = op.occupied, occ = own | enemy, empty = ~occ;
    const int ksq = bb_lsb(me.pieces[king]);
    const HistoryEntry& e = board_current(b);

    // Checks: every enemy attack record that holds the king counts one checker.
    int checkers = 0, checker_type = no_piece;
    if (op.attacks & square_bb(ksq)) {
        for (int i = 0; i < op.attack_record_count; ++i)
            if (op.attack_records[i].squares & square_bb(ksq)) {
                ++checkers;
                checker_type = op.attack_records[i].type;
            }
    }

    MoveListEntry* out = list;
    if (checkers >= 2) {
        king_moves(out, ksq, ~own & ~op.attacks);
        return static_cast<uint8_t>(out - list);
    }

    const Pins pins = compute_pins(ksq, occ, own, op.pieces[rook] | op.pieces[queen],
                                   op.pieces[bishop] | op.pieces[queen]);
    if (checkers == 1) return generate_in_check<us>(b, list, ksq, checker_type, pins);

    // Pin lines: a pinned piece moves only along its ray and the opposite one.
    const bitboard line_ne_sw = pins.line_ne_sw;
    const bitboard line_nw_se = pins.line_nw_se;
    const bitboard line_ns = pins.line_ns;
    const bitboard line_ew = pins.line_ew;
    // The line of each capture direction: toward the h-file White captures
    // north-east and Black south-east.
    const bitboard line_h = us == white ? line_ne_sw : line_nw_se;
    const bitboard line_a = us == white ? line_nw_se : line_ne_sw;

    const bitboard pawns = me.pieces[pawn];
    const bitboard ep = e.en_passant;
    const bitboard slider_targets = all ? ~own : enemy;

    // Pinned pieces, along their pin lines only: pawn captures toward the
    // h-file, then toward the a-file; pushes of pawns pinned on their file;
    // bishops and queens on each diagonal, rooks and queens on the file and the rank.
    if (pins.all) {
        pawn_captures_h<us>(out, pawns & line_h, enemy | ep);
        pawn_captures_a<us>(out, pawns & line_a, enemy | ep);
        if (all) {
            pawn_double_pushes<us>(out, pawns & line_ns, empty, ~bitboard{0});
            pawn_moves<us, PawnDirs<us>::up>(out, pawns & line_ns, empty);
        }
        const bitboard diag_movers = me.pieces[bishop] | me.pieces[queen];
        const bitboard orth_movers = me.pieces[rook] | me.pieces[queen];
        pinned_slider_moves<north_east, south_west>(out, diag_movers & line_ne_sw, occ, slider_targets);
        pinned_slider_moves<north_west, south_east>(out, diag_movers & line_nw_se, occ, slider_targets);
        pinned_slider_moves<north, south>(out, orth_movers & line_ns, occ, slider_targets);
        pinned_slider_moves<east, west>(out, orth_movers & line_ew, occ, slider_targets);
    }

    // Free pawns: captures toward the h-file, then the a-file (en passant only
    // when it leaves the king's rank closed), then double and single pushes;
    // the tactical mode pushes only onto the promotion rank.
    const bitboard free_pieces = ~pins.all;
    const bitboard free_pawns = pawns & free_pieces;
    bitboard ep_target = ep;
    if (ep && en_passant_opens_rank<us>(b, ksq, ep, pins.all)) ep_target = 0;
    pawn_captures_h<us>(out, free_pawns, enemy | ep_target);
    pawn_captures_a<us>(out, free_pawns, enemy | ep_target);
    if (all) {
        pawn_double_pushes<us>(out, free_pawns, empty, ~bitboard{0});
        pawn_moves<us, PawnDirs<us>::up>(out, free_pawns, empty);
    } else {
        pawn_moves<us, PawnDirs<us>::up, false>(out, free_pawns, empty & PawnDirs<us>::promotion_rank);
    }

    // Free knights, then bishops and queens on diagonals, rooks and queens on lines.
    knight_moves<us>(out, me.pieces[knight] & free_pieces, slider_targets);
    slider_moves_from_records<bishop>(out, me, free_pieces, slider_targets);
    slider_moves_from_records<rook>(out, me, free_pieces, slider_targets);

    // Castling, queen side first; the king is not in check here.
    if (all) {
        const bitboard rights = e.castling;
        const bitboard attacked = op.attacks;
        if (may_castle<us, queen_side>(rights, occ, attacked)) *out++ = CASTLING_MOVE[us][queen_side];
        if (may_castle<us, king_side>(rights, occ, attacked)) *out++ = CASTLING_MOVE[us][king_side];
    }

    // King moves, to squares no enemy piece attacks.
    king_moves(out, ksq, (all ? ~own : enemy) & ~op.attacks);
    return static_cast<uint8_t>(out - list);
}

template uint8_t movegen_generate<white, true>(const Board*, MoveListEntry*);
template uint8_t movegen_generate<white, false>(const Board*, MoveListEntry*);
template uint8_t movegen_generate<black, true>(const Board*, MoveListEntry*);
template uint8_t movegen_generate<black, false>(const Board*, MoveListEntry*);

uint8_t movegen_generate_legal(const Board* board, MoveListEntry* list) {
    return board->side_to_move == white ? movegen_generate<white, true>(board, list)
                                        : movegen_generate<black, true>(board, list);
}

bitboard movegen_get_pinned(const Board* board, color c) {
    const Side& me = board->sides[c];
    const Side& op = board->sides[1 - c];
    const bitboard occ = me.occupied | op.occupied;
    const int ksq = bb_lsb(me.pieces[king]);
    return compute_pins(ksq, occ, me.occupied, op.pieces[rook] | op.pieces[queen], op.pieces[bishop] | op.pieces[queen])
        .all;
}
