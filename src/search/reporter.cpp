#include "search/reporter.h"

#include "uci/output.h"

namespace {
void ignore_iteration(Board*, const IterationReport&) {}
void ignore_current_move(uint16_t, uint8_t, uint8_t) {}
void ignore_best_move(uint16_t, uint16_t) {}
}  // namespace

const SearchReporter search_quiet_reporter = {ignore_iteration, ignore_current_move, ignore_best_move};

const SearchReporter& search_reporter(bool verbose) { return verbose ? uci_printing_reporter : search_quiet_reporter; }
