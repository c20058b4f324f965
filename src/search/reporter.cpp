#include "search/reporter.h"

namespace {
void ignore_iteration(Board*, const IterationReport&) {}
void ignore_current_move(uint16_t, uint8_t, uint8_t) {}
void ignore_best_move(uint16_t, uint16_t) {}
}  // namespace

const SearchReporter search_quiet_reporter = {ignore_iteration, ignore_current_move, ignore_best_move};

namespace {
// Written only before the first search starts; starting a thread orders it
// before everything that thread reads.
const SearchReporter* printing_reporter = &search_quiet_reporter;
}  // namespace

void search_set_printing_reporter(const SearchReporter& reporter) { printing_reporter = &reporter; }

const SearchReporter& search_reporter(bool verbose) { return verbose ? *printing_reporter : search_quiet_reporter; }
