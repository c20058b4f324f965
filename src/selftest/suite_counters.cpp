#include "selftest/suite_counters.h"

uint32_t total = 0;
uint32_t success = 0;
uint32_t fail = 0;
