#include "search/iterative.h"

#include "board/derived.h"
#include "board/score16.h"
#include "board/wall_clock.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "search/async.h"
#include "search/movepick.h"
#include "search/search_clock.h"
#include "search/search_node.h"
#include "search/search_rules.h"
#include "search/timers.h"
#include "search/transposition.h"

std::atomic<uint64_t> node_count{0};

namespace {
constexpr uint8_t MAX_ITERATIONS = 128;
constexpr int16_t ROOT_WINDOW = 12345;
// The quiescence search's mate below the first iteration.
constexpr int16_t MATE_IN_ONE = -MATED_SCORE;
// Current-move lines only after an iteration long enough for a GUI to care.
constexpr uint64_t CURRMOVE_NODES = 2500000;

inline bool stop_requested() { return async_is_stop_command_given.load(std::memory_order_relaxed); }

inline int32_t ms_since(int32_t since) { return time_elapsed_ms(since, time_now_ms()); }

// Fills the result of a reported iteration; the ponder move is the table's
// move after the best move (the probe refreshes that entry's age).
void fill_result(SearchResult* result, Board* board, int16_t score, uint16_t move, int32_t elapsed) {
    result->best_move = move;
    result->score = score;
    result->elapsed_ms = elapsed;
    result->ponder_move = 0;
    if (move == 0) return;
    const TranspositionEntry* entry = nullptr;
    {
        const ScopedMove played(board, move);
        entry = transpositions_probe(board_hash(board));
    }
    if (entry) result->ponder_move = entry->move;
}

// True when a clock-timed search has used three quarters of its budget.
inline bool time_is_short() {
    if (search_clock::time_manage_state.load() == 0) return false;
    return ms_since(search_clock::start.load()) > (search_clock::allotted_time.load() / 4) * 3;
}

// One iteration over the root moves. False when a stop request abandoned it.
// The move tried first is the table's for the root; a restricted root, which
// stores no entry, names its own (the previous iteration's best, 0 for none).
template <color c>
bool search_root(Board* board, const SearchReporter& reporter, uint8_t d, bool announce, MoveListEntry* list,
                 uint8_t count, bool restricted, Move previous_best, int16_t* best_score, Move* best_move) {
    constexpr color them = color(1 - c);
    const bool in_check = board_in_check<c>(board);

    const TranspositionEntry* entry = transpositions_probe(board_hash(board));
    const Move table_move = entry ? entry->move : 0;
    movepick_annotate_list<c>(board, list, count, restricted && previous_best != 0 ? previous_best : table_move);

    const MoveListEntry first = movepick_pick(list, 0, count);
    Move best = entry_move(first);
    makemove_make<c>(board, best);
    int16_t best_value = neg(search_node<them>(board, static_cast<uint8_t>(d - 1), -ROOT_WINDOW, ROOT_WINDOW, false));
    makemove_takeback<them>(board, best);

    for (int j = 1; j < count; ++j) {
        // The first iteration is always completed, so every search has an answer.
        if (d > 1 && stop_requested()) return false;
        const MoveListEntry picked = movepick_pick(list, j, count);
        const Move move = entry_move(picked);
        const int piece = board->mailbox[move_from(move)];
        if (announce) reporter.current_move(move, d, static_cast<uint8_t>(j + 1));
        makemove_make<c>(board, move);
        const int reduce = search_reduces<c>(picked, d, in_check, board_in_check<them>(board), piece, move_from(move));
        int16_t score = neg(search_node<them>(board, static_cast<uint8_t>(d - 1 - reduce), i16(-best_value - 1),
                                              neg(best_value), true));
        if (score > best_value) {
            derived_knowledge_compute(board);
            score = neg(search_node<them>(board, static_cast<uint8_t>(d - 1), -ROOT_WINDOW, neg(best_value), false));
        }
        makemove_takeback<them>(board, move);
        if (score > best_value) {
            best_value = score;
            best = move;
        }
    }
    *best_score = best_value;
    *best_move = best;
    return true;
}

template <color c>
uint16_t search_iterative_templ(Board* board, uint8_t max_depth, const SearchReporter& reporter, bool wait_for_stop,
                                const RootMoves& root) {
    SearchResult result{0, 0, SCORE_NONE, 0};
    search_root_history_index = board->history_index;
    bool announce = false;

    for (int d = 1; max_depth != 0; ++d) {
        const uint8_t depth = static_cast<uint8_t>(d);
        node_count.store(1);
        const int32_t iteration_start = time_now_ms();
        const bool in_check = board_in_check<c>(board);
        MoveListEntry list[MOVE_LIST_CAPACITY];
        const uint8_t count = search_restrict_root(root, list, movegen_generate<c, true>(board, list));

        if (count == 0) {
            search_set_results<c>(reporter, &result, board, depth, in_check ? MATED_SCORE : 0, 0, iteration_start);
        } else {
            // Draws below the root are scored from this side's point of view.
            board->root_side = c;
            int16_t score = 0;
            Move move = 0;
            if (search_root<c>(board, reporter, depth, announce, list, count, root.count != 0, result.best_move, &score,
                               &move)) {
                // Only a search over every move knows the position's score and move.
                if (root.count == 0) transpositions_put(board_hash(board), depth, score, move, BOUND_EXACT);
                if (d == 1 || !stop_requested())
                    search_set_results<c>(reporter, &result, board, depth, score, move, iteration_start);
                derived_knowledge_compute(board);
            }
        }

        if (d == MAX_ITERATIONS) break;
        if (d == 1 && result.score == MATE_IN_ONE) break;
        if (stop_requested()) break;
        if (time_is_short()) break;
        announce = node_count.load() > CURRMOVE_NODES;
        if (d == max_depth) break;
    }

    // "go infinite" and pondering must not answer before they are asked to.
    if (wait_for_stop && !stop_requested() && search_clock::time_manage_state.load() == 0) {
        search_hold_until_stopped();
    }
    // The search's timers end with it, so none can stop a later search.
    timers_cancel_all();
    if (search_clock::time_manage_state.load() != 0) search_clock_clear();
    async_is_currently_searching.exchange(false);
    async_is_stop_command_given.exchange(false);
    reporter.best_move(result.best_move, result.ponder_move);
    return result.best_move;
}
}  // namespace

uint16_t search_iterative_run(const Board* board, uint8_t max_depth, const SearchReporter& reporter, bool wait_for_stop,
                              const RootMoves& root) {
    // The search owns its copy; the caller's Board is never touched.
    Board copy = *board;
    // No probe may reach a page still being committed.
    transpositions_wait_until_committed();
    return copy.side_to_move == white ? search_iterative_templ<white>(&copy, max_depth, reporter, wait_for_stop, root)
                                      : search_iterative_templ<black>(&copy, max_depth, reporter, wait_for_stop, root);
}

uint16_t search_iterative(const Board* board, uint8_t max_depth, bool verbose) {
    return search_iterative_run(board, max_depth, search_reporter(verbose), false);
}

template <color c>
void search_set_results(const SearchReporter& reporter, SearchResult* result, Board* board, uint8_t depth,
                        int16_t score, uint16_t move, long start_ms) {
    const int32_t elapsed = ms_since(static_cast<int32_t>(start_ms));
    const uint64_t nodes = node_count.load();
    // A root without moves searched nothing: it has no speed to show.
    const uint64_t nps = move == 0 ? 0 : ((nodes | 1) / (static_cast<uint32_t>(elapsed) | uint64_t{1})) * 1000;
    reporter.iteration(board, IterationReport{depth, score, nodes, nps, move});
    fill_result(result, board, score, move, elapsed);
}

template void search_set_results<white>(const SearchReporter&, SearchResult*, Board*, uint8_t, int16_t, uint16_t, long);
template void search_set_results<black>(const SearchReporter&, SearchResult*, Board*, uint8_t, int16_t, uint16_t, long);
