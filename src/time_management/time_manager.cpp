#include "time_management/time_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/require.h"
#include "board/wall_clock.h"
#include "search/reporter.h"
#include "search/search_clock.h"
#include "search/timers.h"
#include "time_management/immediate.h"

namespace time_management {
std::atomic<int32_t> configured_overhead{DEFAULT_OVERHEAD_MS};
std::atomic<bool> is_ponder_enabled{false};
}  // namespace time_management

using time_management::configured_overhead;
using time_management::is_ponder_enabled;

namespace {

// Below this budget the ageing pass (a walk over the whole table) costs too
// large a share of the move's time.
constexpr int32_t MAINTENANCE_MIN_BUDGET_MS = 251;

// The clock arithmetic is 32-bit with two's-complement wrap-around; every
// intermediate goes through here so that overflow is defined.
int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

struct ClockArguments {
    int32_t wtime = 0, winc = 0, btime = 0, binc = 0, movestogo = 0;
};

ClockArguments read_clock(char** arguments, int n) {
    ClockArguments clock;
    // Every argument but the last may be a key; the one after it is its
    // value. Values are not skipped, so "wtime btime 5" still reads btime.
    for (int i = 0; i + 1 < n; ++i) {
        const char* word = arguments[i];
        int32_t* slot = std::strcmp(word, "wtime") == 0       ? &clock.wtime
                        : std::strcmp(word, "winc") == 0      ? &clock.winc
                        : std::strcmp(word, "btime") == 0     ? &clock.btime
                        : std::strcmp(word, "binc") == 0      ? &clock.binc
                        : std::strcmp(word, "movestogo") == 0 ? &clock.movestogo
                                                              : nullptr;
        if (slot) *slot = wrap32(std::strtoll(arguments[i + 1], nullptr, 10));
    }
    return clock;
}

bool has_ponder_argument(char** arguments, int n) {
    for (int i = 0; i < n; ++i)
        if (std::strcmp(arguments[i], "ponder") == 0) return true;
    return false;
}

// Share of the remaining clock spent on one move without moves-to-go: the
// fewer pieces left, the fewer moves the game is expected to last.
int32_t clock_divisor(const Board* board, int32_t increment) {
    const int phase = board_phase(board);
    int32_t divisor = phase < 7 ? 25 : phase < 19 ? 35 : 45;
    if (increment >= 51) divisor -= 5;
    if (increment >= 251) divisor -= 5;
    // A pondering engine gets part of its thinking done on the opponent's time.
    if (is_ponder_enabled.load()) divisor -= 10;
    return divisor;
}

}  // namespace

// The budget in milliseconds for the "go" arguments, -1 when there is no
// usable clock. jitter stands in for rand() so that tests can fix the draw;
// it is called only when the budget is taken from the clock divisor.
int32_t time_management_budget(const Board* board, char** arguments, int n, int (*jitter)()) {
    const ClockArguments clock = read_clock(arguments, n);
    const bool white_to_move = board->side_to_move == white;
    const int32_t time_left = white_to_move ? clock.wtime : clock.btime;
    const int32_t increment = white_to_move ? clock.winc : clock.binc;
    const int32_t overhead = configured_overhead.load();

    if (wrap32(int64_t{time_left} + increment - overhead) < 20) return -1;

    int32_t allotted;
    if (wrap32(int64_t{2} * increment) >= time_left) {
        allotted = increment / 2;
    } else if (clock.movestogo > 0) {
        allotted = wrap32(int64_t{increment} - overhead + wrap32(int64_t{time_left} - 20) / clock.movestogo);
    } else {
        int32_t x = wrap32(int64_t{increment} - overhead + time_left / clock_divisor(board, increment));
        if (x < 20) x = 20;
        const int32_t r = jitter() % 40;
        allotted = wrap32(int64_t{x - 10} + int64_t{(x - 10) / 100} * (20 - r));
    }
    // The formula can promise more than the clock holds (movestogo 1 with an
    // increment, an increment above twice the clock): never plan past the
    // flag, keeping a 20 ms margin beyond the overhead.
    return std::min(allotted, wrap32(int64_t{time_left} - overhead - 20));
}

// The budget left when "ponderhit" arrives after elapsed milliseconds of
// pondering. The ponder search has already spent them on this very
// position: the longer its head start, the less of our own clock it needs.
int32_t time_management_ponderhit_budget(int32_t allotted, int32_t elapsed) {
    if (elapsed > allotted) return allotted / 2;
    if (wrap32(int64_t{2} * elapsed) > allotted) return allotted - elapsed / 2;
    return allotted;
}

MoveFuture time_management_parse_uci(const Board* board, char** arguments, int n, const RootMoves& root) {
    const bool ponder = has_ponder_argument(arguments, n);
    const int32_t allotted = time_management_budget(board, arguments, n, std::rand);
    search_clock_set_allotted(allotted);

    if (ponder) {
        // No timer and no key yet: the search runs unlimited until
        // "ponderhit" turns it into a timed search or "stop" ends it. A GUI
        // may ponder without setting the Ponder option; it is answered the
        // same way, so that its "stop" gets a "bestmove".
        search_clock_set_start(time_now_ms());
        return search_async_depth(board, 128, true, SearchHold::ponder, allotted >= MAINTENANCE_MIN_BUDGET_MS, root);
    }

    if (allotted <= 0) return search_async_depth(board, 3, true, SearchHold::none, false, root);

    if (const Move only = get_only_root_move(board, root)) {
        search_reporter(true).best_move(only, 0);
        return move_now(only);
    }

    // The timer runs from before the ageing pass (the first thing the search
    // thread does), so the pass is paid out of this move's budget rather
    // than added to it.
    time_management_trigger_timer(allotted, board_hash(board));
    return search_async_depth(board, 128, true, SearchHold::none, allotted >= MAINTENANCE_MIN_BUDGET_MS, root);
}

void time_management_set_overhead(int64_t value) {
    const int32_t overhead = static_cast<int32_t>(value);
    require(overhead <= MAX_OVERHEAD_MS, "overhead was too big %d vs max %d\n", overhead, MAX_OVERHEAD_MS);
    require(overhead >= MIN_OVERHEAD_MS, "overhead was too small %d vs min %d\n", overhead, MIN_OVERHEAD_MS);
    configured_overhead.exchange(overhead);
}

void time_management_set_ponder(bool on) { is_ponder_enabled.exchange(on); }

void time_management_ponderhit(const Board* board, const RootMoves& root) {
    const int32_t ponder_start = search_clock::start.load();
    const int32_t now = time_now_ms();
    if (get_only_root_move(board, root) != 0) {
        search_async_stop();
        return;
    }
    const int32_t allotted = search_clock::allotted_time.load();
    if (allotted <= 0) {
        search_async_stop();
        return;
    }
    const int32_t elapsed = time_elapsed_ms(ponder_start, now);
    const int32_t budget = time_management_ponderhit_budget(allotted, elapsed);
    search_clock_set_allotted(budget);
    // With the key set, the ponder search is a timed search: it no longer
    // holds for "stop" once its iterations end, even if it is holding now.
    time_management_trigger_timer(budget, board_hash(board));
    // A search that ended meanwhile (only a search that does not hold can)
    // would leave the key behind for the next one; it resets the clock
    // state itself only when it ends after the key was set.
    if (!async_is_currently_searching.load()) search_clock_clear();
}

void time_management_trigger_timer(int32_t time, uint64_t key) {
    search_clock_set_key(key);
    search_clock_set_start(time_now_ms());
    // Tied to the position key: once the search under this timer has ended
    // (and cleared the key) a late expiry must not stop anything else.
    timer_start(time, [key] {
        if (search_clock::time_manage_state.load() == key) search_async_stop();
    });
}
