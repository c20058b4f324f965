/*
 * Ends background work first, then resets the globals of search, evaluation, options and suites
 * module by module, so that a test does not inherit what an earlier one left.
 */
#include "state_guard.h"

#include "eval/evaluate.h"
#include "opening/book.h"
#include "search/async.h"
#include "search/movepick.h"
#include "search/search_clock.h"
#include "search/search_state.h"
#include "search/timers.h"
#include "search/transposition.h"
#include "selftest/eval_suite.h"
#include "selftest/suite_counters.h"
#include "time_management/time_manager.h"

void state_guard_reset() {
    // Has to precede the resets below: a search still running could write to the table or the
    // killers again after they were cleared.
    search_stop_and_wait();
    timers_cancel_all();
    search_clear_stop();
    // Tests that play a starter's part raise this flag without a search.
    async_is_currently_searching = false;
    search_clock_clear();

    transpositions_set_hash_size(1);
    movepick_clear_killers();
    search_root_history_index = 0;

    eval_set_contempt_factor(0);
    time_management_set_overhead(0);
    time_management_set_ponder(false);
    opening_book_set_enabled(false);

    testsuite::total = testsuite::success = testsuite::fail = 0;
    eval_total_distance = 0;
}
