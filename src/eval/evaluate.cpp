#include "eval/evaluate.h"

#include "board/derived.h"
#include "board/require.h"
#include "board/score16.h"
#include "eval/eval_tables.h"
#include "eval/eval_terms.h"
#include "eval/piece_tables.h"
#include "moves/attacks.h"

std::atomic<int16_t> configured_contempt{DEFAULT_CONTEMPT};

namespace {
// [shelter count, 4 and more share the last]
constexpr int16_t SHIELD_VALUE[5] = {-60, -30, 0, 10, 15};
// [pawns of either colour ahead of the king on its file, 2 and more share the last]
constexpr int16_t OPEN_FILE_VALUE[3] = {-30, -15, 0};
constexpr bitboard CORNERS = square_bb(SQ_A1) | square_bb(SQ_H1) | square_bb(SQ_A8) | square_bb(SQ_H8);
// King safety only matters while both sides keep attacking material.
constexpr int KING_SAFETY_MIN_PHASE = 4;

inline bitboard king_zone(const Side& s) { return s.pieces[king] | derived_king_record(s)->squares; }

// Every square at or above a set square on its file, and at or below.
constexpr bitboard fill_north(bitboard b) {
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}
constexpr bitboard fill_south(bitboard b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | b >> 32;
}
// The squares one file to either side.
constexpr bitboard beside(bitboard b) { return ((b & NOT_H) << 1) | ((b & NOT_A) >> 1); }

// Sum of a square table over the set squares.
inline int table_sum(const int8_t* table, bitboard b) {
    int sum = 0;
    while (b) sum += table[bb_pop_lsb(b)];
    return sum;
}

// Pawn masks shared by the pawn terms of both colours.
struct PawnMasks {
    bitboard front[2];  // [color]: squares strictly ahead of the colour's pawns on their files
    bitboard rear[2];   // [color]: squares strictly behind them
};

inline PawnMasks pawn_masks(const Board* board) {
    const bitboard w = board->sides[white].pieces[pawn];
    const bitboard b = board->sides[black].pieces[pawn];
    return {{fill_north(w << 8), fill_south(b >> 8)}, {fill_south(w >> 8), fill_north(b << 8)}};
}

// Counts gathered from one colour's attack records in a single walk.
struct RecordCounts {
    int activity;
    int own_zone;    // record squares inside the colour's own king zone
    int enemy_zone;  // record squares inside the enemy king zone
};

// Pawns and king add nothing to activity, so only the piece records between
// the two pawn records and the king's are weighed. The zone counts feed only
// the king terms and are left at 0 without them.
template <bool zones>
inline RecordCounts record_counts(const Side& us, bitboard safe, bitboard own_zone, bitboard enemy_zone) {
    const AttackRecord* r = derived_pawn_records(us);
    const AttackRecord* king_rec = derived_king_record(us);
    int own = 0, enemy = 0;
    if (zones) {
        // Each pawn record counts on its own: a square both pawn captures reach counts twice.
        own = bb_popcount(r[0].squares & own_zone) + bb_popcount(r[1].squares & own_zone) +
              bb_popcount(king_rec->squares);  // the king's record lies wholly in its own zone
        enemy = bb_popcount(r[0].squares & enemy_zone) + bb_popcount(r[1].squares & enemy_zone) +
                bb_popcount(king_rec->squares & enemy_zone);
    }
    int activity = 0;
    for (const AttackRecord* p = derived_piece_records(us); p < king_rec; ++p) {
        const bitboard s = p->squares;
        const bitboard ss = s & safe;
        activity += (bb_popcount(ss) + bb_popcount(ss & CENTRE_BLOCK)) * ACTIVITYVALUE[p->type];
        if (zones) {
            own += bb_popcount(s & own_zone);
            enemy += bb_popcount(s & enemy_zone);
        }
    }
    return {activity, own, enemy};
}

// threat_hits: twice the enemy's record squares in our king zone, less our own.
template <color c>
inline void king_terms(const Board* board, int threat_hits, EvalSideTerms* t) {
    constexpr color them = color(1 - c);
    constexpr int ahead = c == white ? north : south;
    const Side& us = board->sides[c];
    const Side& enemy = board->sides[them];
    const int ks = bb_lsb(us.pieces[king]);
    const bitboard around = derived_king_record(us)->squares;

    const int shelter = bb_popcount(us.pieces[pawn] & oracle_king_pawn_shield[ks]) + ((CORNERS >> ks) & 1) +
                        bb_popcount((us.pieces[bishop] | us.pieces[knight]) & around);
    t->king_shield = SHIELD_VALUE[shelter < 4 ? shelter : 4];

    const int threat = threat_hits + 12 - (shelter - 1) * (shelter - 1);
    t->king_threat = i16(threat > 0 ? threat * threat : threat / 2);

    const bitboard pawns = us.pieces[pawn] | enemy.pieces[pawn];
    const int before_king = bb_popcount(oracle_sliding_attacks[ks][ahead] & pawns);
    t->king_open = OPEN_FILE_VALUE[before_king < 2 ? before_king : 2];
}

template <color c>
inline void pawn_terms(const Board* board, const PawnMasks& m, EvalSideTerms* t) {
    constexpr color them = color(1 - c);
    const int8_t* passer_value = c == white ? WHITE_PASSEDPAWN_PIECETABLE : BLACK_PASSEDPAWN_PIECETABLE;
    const Side& us = board->sides[c];
    const Side& enemy = board->sides[them];
    const bitboard pawns = us.pieces[pawn];
    const bitboard defended = derived_pawn_attacks(us);
    const bitboard files = m.front[c] | m.rear[c] | pawns;
    const bitboard lone = pawns & ~beside(files);
    // No enemy pawn ahead on the pawn's own file or either neighbour.
    const bitboard enemy_front = m.front[them];
    const bitboard passers = pawns & ~(enemy_front | beside(enemy_front));
    // A passer is free when nothing of the enemy stands on or watches its path.
    const bitboard enemy_control = enemy.occupied | enemy.attacks;

    int passed = 0, passed_protected = 0, passed_blocked = 0, free_passers = 0;
    if (passers) {
        // Squares with an enemy piece somewhere ahead on the file, and squares
        // on or behind a square the enemy holds or watches.
        const bitboard enemy_ahead = c == white ? fill_south(enemy.occupied >> 8) : fill_north(enemy.occupied << 8);
        const bitboard watched = c == white ? fill_south(enemy_control) : fill_north(enemy_control);
        passed = table_sum(passer_value, passers);
        passed_protected = table_sum(passer_value, passers & defended);
        passed_blocked = table_sum(passer_value, passers & lone & enemy_ahead);
        free_passers = bb_popcount(passers & ~watched);
    }
    t->passers_mg = i16((passed + passed_protected - passed_blocked) / 2);
    t->passers_eg = i16(passed + passed_protected - passed_blocked / 2 + 50 * free_passers);
    t->protected_pawns = i16(bb_popcount(pawns & defended));
    // A pawn with another of its colour ahead or behind on its file.
    t->doubled_pawns = i16(bb_popcount(pawns & (m.front[c] | m.rear[c])));
    t->isolated_pawns = i16(bb_popcount(lone));
}

// Middle-game and end-game contributions of one colour's structural terms,
// from its own side; the material, psqt and activity terms are added whole.
inline int mg_part(const EvalSideTerms& s) {
    return s.king_shield + s.king_open - s.king_threat + s.passers_mg + PROTECTED_PAWN_WEIGHT.mg * s.protected_pawns +
           DOUBLED_PAWN_WEIGHT.mg * s.doubled_pawns + ISOLATED_PAWN_WEIGHT.mg * s.isolated_pawns +
           (s.bishop_pair ? BISHOP_PAIR_WEIGHT.mg : 0) + (s.rook_pair ? ROOK_PAIR_WEIGHT.mg : 0);
}
inline int eg_part(const EvalSideTerms& s) {
    return s.passers_eg + PROTECTED_PAWN_WEIGHT.eg * s.protected_pawns + DOUBLED_PAWN_WEIGHT.eg * s.doubled_pawns +
           ISOLATED_PAWN_WEIGHT.eg * s.isolated_pawns + (s.bishop_pair ? BISHOP_PAIR_WEIGHT.eg : 0) +
           (s.rook_pair ? ROOK_PAIR_WEIGHT.eg : 0);
}

inline void compute_terms(const Board* board, EvalTerms* terms) {
    const Side& w = board->sides[white];
    const Side& b = board->sides[black];
    EvalSideTerms& tw = terms->side[white];
    EvalSideTerms& tb = terms->side[black];
    const bool king_safety = w.phase >= KING_SAFETY_MIN_PHASE && b.phase >= KING_SAFETY_MIN_PHASE;
    terms->king_safety = king_safety;
    terms->phase = static_cast<uint8_t>(board_phase(board));

    const PawnMasks masks = pawn_masks(board);
    pawn_terms<white>(board, masks, &tw);
    pawn_terms<black>(board, masks, &tb);

    // Safe squares: not attacked by an enemy pawn and not holding a piece of our own.
    const bitboard w_safe = ~(derived_pawn_attacks(b) | w.occupied);
    const bitboard b_safe = ~(derived_pawn_attacks(w) | b.occupied);
    if (king_safety) {
        const bitboard w_zone = king_zone(w);
        const bitboard b_zone = king_zone(b);
        const RecordCounts wc = record_counts<true>(w, w_safe, w_zone, b_zone);
        const RecordCounts bc = record_counts<true>(b, b_safe, b_zone, w_zone);
        tw.activity = i16(wc.activity);
        tb.activity = i16(bc.activity);
        king_terms<white>(board, 2 * bc.enemy_zone - wc.own_zone, &tw);
        king_terms<black>(board, 2 * wc.enemy_zone - bc.own_zone, &tb);
    } else {
        tw.activity = i16(record_counts<false>(w, w_safe, 0, 0).activity);
        tb.activity = i16(record_counts<false>(b, b_safe, 0, 0).activity);
        tw.king_shield = tw.king_threat = tw.king_open = 0;
        tb.king_shield = tb.king_threat = tb.king_open = 0;
    }
    for (int c = white; c <= black; ++c) {
        const Side& s = board->sides[c];
        EvalSideTerms& t = terms->side[c];
        t.material = s.material;
        t.psqt_mg = s.psqt_mg;
        t.psqt_eg = s.psqt_eg;
        t.bishop_pair = (s.pieces[bishop] & (s.pieces[bishop] - 1)) != 0;
        t.rook_pair = (s.pieces[rook] & (s.pieces[rook] - 1)) != 0;
    }

    // Every term is a 16-bit value; summing in int and narrowing once gives
    // the same wrap-around as narrowing after every addition.
    const int material = adjust_for_drawish_endgames(w.material, b.material, i16(w.material - b.material));
    const int act = eval_activity_difference(tw, tb);
    terms->mg = i16(material + (w.psqt_mg - b.psqt_mg) + act + mg_part(tw) - mg_part(tb));
    terms->eg = i16(material + (w.psqt_eg - b.psqt_eg) + act + eg_part(tw) - eg_part(tb));
}

// The material sums (kings excluded) that the drawish endgames are told by.
constexpr int PAWN = EVAL_PIECE[pawn];
constexpr int KNIGHT = EVAL_PIECE[knight];
constexpr int BISHOP = EVAL_PIECE[bishop];
constexpr int ROOK = EVAL_PIECE[rook];

inline bool is_minor(int m) { return m == KNIGHT || m == BISHOP; }
inline bool is_minor_pawn(int m) { return m == KNIGHT + PAWN || m == BISHOP + PAWN; }
inline bool is_rook_minor(int m) { return m == ROOK + KNIGHT || m == ROOK + BISHOP; }
inline bool is_two_minors(int m) { return m == 2 * KNIGHT || m == KNIGHT + BISHOP || m == 2 * BISHOP; }
}  // namespace

void eval_compute_terms(const Board* board, EvalTerms* terms) { compute_terms(board, terms); }

int16_t eval_evaluate(const Board* board) {
    EvalTerms terms;
    compute_terms(board, &terms);
    const int16_t score = eval_blend(terms.mg, terms.eg, terms.phase);
    // Negated for Black without a branch: (x ^ -1) + 1 is -x.
    const int flip = -static_cast<int>(board->side_to_move);
    return i16((score ^ flip) - flip);
}

// Material sums (kings excluded) that cannot or can hardly win get a small
// fixed edge instead of their full difference.
int16_t adjust_for_drawish_endgames(int16_t w, int16_t b, int16_t d) {
    switch (w) {
        case 0:
            if (b == PAWN) return i16(d + 25);
            if (is_minor(b)) return -20;
            if (b == 2 * KNIGHT) return -30;
            return d;
        case PAWN:
            if (b == 0) return i16(d - 25);
            if (is_minor(b)) return 10;
            if (b == 2 * KNIGHT) return -150;
            return d;
        case KNIGHT:
        case BISHOP:
            if (b == 0) return 20;
            if (b == PAWN) return -10;
            if (is_minor_pawn(b)) return i16(d + 50);
            if (b == ROOK || is_two_minors(b)) return -25;
            return d;
        case KNIGHT + PAWN:
        case BISHOP + PAWN: return is_minor(b) ? i16(d - 50) : d;
        case ROOK:
            if (is_minor(b)) return 25;
            if (is_rook_minor(b)) return -25;
            return d;
        case 2 * KNIGHT:
            if (b == 0) return 30;
            if (b == PAWN) return 150;
            return is_minor(b) ? 25 : d;
        case KNIGHT + BISHOP:
        case 2 * BISHOP: return is_minor(b) ? 25 : d;
        case ROOK + KNIGHT:
        case ROOK + BISHOP: return b == ROOK ? 25 : d;
        default: return d;
    }
}

void eval_set_contempt_factor(int64_t factor) {
    // The option is a 32-bit value, like the other numeric options.
    const int32_t value = static_cast<int32_t>(factor);
    require(value <= CONTEMPT_LIMIT, "contempt was too big %d vs max %d\n", value, CONTEMPT_LIMIT);
    require(value >= -CONTEMPT_LIMIT, "contempt was too small %d vs min %d\n", value, -CONTEMPT_LIMIT);
    configured_contempt = static_cast<int16_t>(value);
}
