#pragma once
// The engine's five options as "uci" announces them and "setoption" names
// them. The values at load and the limits are the owners' own constants, the
// ones their setters check against: nothing here is a copy.
#include <cstdint>

#include "eval/evaluate.h"
#include "search/transposition.h"
#include "time_management/time_manager.h"

enum class UciOptionType { spin, check };

struct UciOption {
    const char* name;
    UciOptionType type;
    int32_t default_value;  // a check's: 0 false, 1 true
    int32_t min, max;       // a spin's limits; 0 for a check
};

// Index into UCI_OPTIONS, in the order "uci" prints them.
enum UciOptionId { OPTION_MOVE_OVERHEAD, OPTION_HASH, OPTION_PONDER, OPTION_OWNBOOK, OPTION_CONTEMPT, OPTION_COUNT };

inline constexpr UciOption UCI_OPTIONS[OPTION_COUNT] = {
    {"Move Overhead", UciOptionType::spin, DEFAULT_OVERHEAD_MS, MIN_OVERHEAD_MS, MAX_OVERHEAD_MS},
    {"Hash", UciOptionType::spin, static_cast<int32_t>(TT_DEFAULT_MIB), HASH_MIB_MIN, HASH_MIB_MAX},
    {"Ponder", UciOptionType::check, false, 0, 0},
    {"OwnBook", UciOptionType::check, false, 0, 0},
    {"Contempt", UciOptionType::spin, DEFAULT_CONTEMPT, -CONTEMPT_LIMIT, CONTEMPT_LIMIT},
};
