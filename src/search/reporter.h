#pragma once
// What a search tells about its progress. A search is given one reporter when
// it starts and keeps it to its end; the front end's printing reporter turns
// the calls into UCI lines, the quiet one drops them.
#include <cstdint>

struct Board;

// A completed iteration; the score is from the root side to move's point of view.
struct IterationReport {
    uint8_t depth;
    int16_t score;
    uint64_t nodes;  // nodes of this iteration, plus one
    uint64_t nps;    // nodes per second over this iteration; 0 when the root has no move
    uint16_t move;   // best root move, 0 when the root has none
};

struct SearchReporter {
    // After each completed iteration. board is the search's own: a reporter
    // may walk the principal variation on it and must restore its position
    // (its derived knowledge may be left stale).
    void (*iteration)(Board* board, const IterationReport& report);
    // The root move about to be searched in a long iteration, numbered from 1.
    void (*current_move)(uint16_t move, uint8_t depth, uint8_t number);
    // The answer, once the search has cleared its running mark and stop flag;
    // ponder is the move expected in reply (0: none).
    void (*best_move)(uint16_t best, uint16_t ponder);
};

// Reports nothing.
extern const SearchReporter search_quiet_reporter;

// Makes reporter the printing one. The front end installs its own once at
// start-up, before any search; until then the printing reporter is the quiet one.
void search_set_printing_reporter(const SearchReporter& reporter);
// The printing reporter when verbose, else the quiet one.
const SearchReporter& search_reporter(bool verbose);
