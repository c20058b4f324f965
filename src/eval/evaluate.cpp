#include "eval/evaluate.h"

#include "board/require.h"
#include "eval/eval_tables.h"
#include "eval/eval_terms.h"
#include "moves/attacks.h"

std::atomic<int16_t> configured_contempt{0};

namespace {
// [shelter count, 4 and more share the last]
constexpr int16_t SHIELD_VALUE[5] = {-60, -30, 0, 10, 15};
// [pawns of either colour ahead of the king on its file, 2 and more share the last]
constexpr int16_t OPEN_FILE_VALUE[3] = {-30, -15, 0};
constexpr bitboard CORNERS = square_bb(0) | square_bb(7) | square_bb(56) | square_bb(63);
// King safety only matters while both sides keep attacking material.
constexpr int KING_SAFETY_MIN_PHASE = 4;

constexpr int16_t i16(int v) { return static_cast<int16_t>(v); }

inline bitboard pawn_attacks(const Side& s) { return s.attack_records[0].squares | s.attack_records[1].squares; }
// The king's record is always the last one.
inline bitboard king_record(const Side& s) { return s.attack_records[s.attack_record_count - 1].squares; }

// Bishops, knights, rooks and queens: the records between the two pawn
// records and the king's.
inline int16_t activity(const Side& us, const Side& them) {
    const bitboard safe = ~(pawn_attacks(them) | us.occupied);
    const int last = us.attack_record_count - 1;
    int sum = 0;
    for (int i = 2; i < last; ++i) {
        const AttackRecord& r = us.attack_records[i];
        const bitboard s = r.squares & safe;
        sum += (bb_popcount(s) + bb_popcount(s & CENTRE_BLOCK)) * ACTIVITYVALUE[r.type];
    }
    return i16(sum);
}

// Squares of all of a colour's records inside a zone, counted per record.
inline int zone_hits(const Side& s, bitboard zone) {
    int n = 0;
    for (int i = 0; i < s.attack_record_count; ++i) n += bb_popcount(s.attack_records[i].squares & zone);
    return n;
}

template <color c>
inline void king_terms(const Board* board, EvalSideTerms* t) {
    constexpr color them = color(1 - c);
    constexpr int ahead = c == white ? north : south;
    const Side& us = board->sides[c];
    const Side& enemy = board->sides[them];
    const int ks = bb_lsb(us.pieces[king]);
    const bitboard around = king_record(us);
    const bitboard zone = us.pieces[king] | around;

    const int shelter = bb_popcount(us.pieces[pawn] & oracle_king_pawn_shield[ks]) + ((CORNERS >> ks) & 1) +
                        bb_popcount((us.pieces[bishop] | us.pieces[knight]) & around);
    t->king_shield = SHIELD_VALUE[shelter < 4 ? shelter : 4];

    const int threat = 2 * zone_hits(enemy, zone) + 12 - zone_hits(us, zone) - (shelter - 1) * (shelter - 1);
    t->king_threat = i16(threat > 0 ? threat * threat : threat / 2);

    const bitboard pawns = us.pieces[pawn] | enemy.pieces[pawn];
    const int before_king = bb_popcount(oracle_sliding_attacks[ks][ahead] & pawns);
    t->king_open = OPEN_FILE_VALUE[before_king < 2 ? before_king : 2];
}

template <color c>
inline void pawn_terms(const Board* board, EvalSideTerms* t) {
    constexpr color them = color(1 - c);
    constexpr int ahead = c == white ? north : south;
    const int8_t* passer_value = c == white ? WHITE_PASSEDPAWN_PIECETABLE : BLACK_PASSEDPAWN_PIECETABLE;
    const Side& us = board->sides[c];
    const Side& enemy = board->sides[them];
    const bitboard pawns = us.pieces[pawn];
    const bitboard defended = pawn_attacks(us);
    // A passer is free when nothing of the enemy stands on or watches its path.
    const bitboard enemy_control = enemy.occupied | enemy.attacks;

    int passed = 0, passed_protected = 0, passed_blocked = 0, free_passers = 0, doubled = 0, isolated = 0;
    for (bitboard b = pawns; b;) {
        const int sq = bb_pop_lsb(b);
        const bitboard own = square_bb(sq);
        const int file = square_file(sq);
        const bool lone = (pawns & ADJACENT_FILES[file]) == 0;
        isolated += lone;
        doubled += (pawns & BB_FILES[file]) != own;
        if (enemy.pieces[pawn] & PASSED_PAWN_SPAN[c][sq]) continue;
        const int v = passer_value[sq];
        const bitboard path = oracle_sliding_attacks[sq][ahead];
        passed += v;
        if (defended & own) passed_protected += v;
        if (lone && (enemy.occupied & path)) passed_blocked += v;
        free_passers += ((path | own) & enemy_control) == 0;
    }
    t->passers_mg = i16((passed + passed_protected - passed_blocked) / 2);
    t->passers_eg = i16(passed + passed_protected - passed_blocked / 2 + 50 * free_passers);
    t->protected_pawns = i16(bb_popcount(pawns & defended));
    t->doubled_pawns = i16(doubled);
    t->isolated_pawns = i16(isolated);
}

template <color c>
inline void side_terms(const Board* board, bool king_safety, EvalSideTerms* t) {
    const Side& us = board->sides[c];
    t->material = us.material;
    t->psqt_mg = us.psqt_mg;
    t->psqt_eg = us.psqt_eg;
    t->activity = activity(us, board->sides[1 - c]);
    if (king_safety) {
        king_terms<c>(board, t);
    } else {
        t->king_shield = t->king_threat = t->king_open = 0;
    }
    pawn_terms<c>(board, t);
    t->bishop_pair = bb_popcount(us.pieces[bishop]) >= 2;
    t->rook_pair = bb_popcount(us.pieces[rook]) >= 2;
}

// Middle-game and end-game contributions of one colour's structural terms,
// from its own side; the material, psqt and activity terms are added whole.
inline int mg_part(const EvalSideTerms& s) {
    return s.king_shield + s.king_open - s.king_threat + s.passers_mg + 4 * s.protected_pawns -
           8 * s.doubled_pawns - 10 * s.isolated_pawns + (s.bishop_pair ? 20 : 0);
}
inline int eg_part(const EvalSideTerms& s) {
    return s.passers_eg + 6 * s.protected_pawns - 12 * s.doubled_pawns - 20 * s.isolated_pawns +
           (s.bishop_pair ? 40 : 0) - (s.rook_pair ? 20 : 0);
}

inline void compute_terms(const Board* board, EvalTerms* terms) {
    const Side& w = board->sides[white];
    const Side& b = board->sides[black];
    terms->king_safety = w.phase >= KING_SAFETY_MIN_PHASE && b.phase >= KING_SAFETY_MIN_PHASE;
    terms->phase = static_cast<uint8_t>(board_phase(board));
    EvalSideTerms& tw = terms->side[white];
    EvalSideTerms& tb = terms->side[black];
    side_terms<white>(board, terms->king_safety, &tw);
    side_terms<black>(board, terms->king_safety, &tb);

    // Every term is a 16-bit value; summing in int and narrowing once gives
    // the same wrap-around as narrowing after every addition.
    const int material = adjust_for_drawish_endgames(w.material, b.material, i16(w.material - b.material));
    const int act = i16(tw.activity - tb.activity) / 2;
    terms->mg = i16(material + (tw.psqt_mg - tb.psqt_mg) + act + mg_part(tw) - mg_part(tb));
    terms->eg = i16(material + (tw.psqt_eg - tb.psqt_eg) + act + eg_part(tw) - eg_part(tb));
}

inline bool is_minor(int m) { return m == 318 || m == 320; }
inline bool is_minor_pawn(int m) { return m == 408 || m == 410; }
inline bool is_rook_minor(int m) { return m == 828 || m == 830; }
inline bool is_two_minors(int m) { return m == 636 || m == 638 || m == 640; }
}  // namespace

void eval_compute_terms(const Board* board, EvalTerms* terms) { compute_terms(board, terms); }

int16_t eval_evaluate(const Board* board) {
    EvalTerms terms;
    compute_terms(board, &terms);
    const int16_t score = eval_blend(terms.mg, terms.eg, terms.phase);
    return board->side_to_move == black ? i16(-score) : score;
}

// Material sums (kings excluded) that cannot or can hardly win get a small
// fixed edge instead of their full difference. 318 or 320 is one minor piece.
int16_t adjust_for_drawish_endgames(int16_t w, int16_t b, int16_t d) {
    switch (w) {
        case 0:
            if (b == 90) return i16(d + 25);
            if (is_minor(b)) return -20;
            if (b == 636) return -30;
            return d;
        case 90:
            if (b == 0) return i16(d - 25);
            if (is_minor(b)) return 10;
            if (b == 636) return -150;
            return d;
        case 318:
        case 320:
            if (b == 0) return 20;
            if (b == 90) return -10;
            if (is_minor_pawn(b)) return i16(d + 50);
            if (b == 510 || is_two_minors(b)) return -25;
            return d;
        case 408:
        case 410:
            return is_minor(b) ? i16(d - 50) : d;
        case 510:
            if (is_minor(b)) return 25;
            if (is_rook_minor(b)) return -25;
            return d;
        case 636:
            if (b == 0) return 30;
            if (b == 90) return 150;
            return is_minor(b) ? 25 : d;
        case 638:
        case 640:
            return is_minor(b) ? 25 : d;
        case 828:
        case 830:
            return b == 510 ? 25 : d;
        default:
            return d;
    }
}

void eval_set_contempt_factor(int64_t factor) {
    // The option is a 32-bit value, like the other numeric options.
    const int32_t value = static_cast<int32_t>(factor);
    require(value <= 250, "contempt was too big %d vs max %d\n", value, 250);
    require(value >= -250, "contempt was too small %d vs min %d\n", value, -250);
    configured_contempt = static_cast<int16_t>(value);
}
