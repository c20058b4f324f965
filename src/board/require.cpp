#include "board/require.h"

#include "board/output_lock.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void default_fail() {
    std::fflush(stdout);
    // Other threads may still be running: end at once, without running
    // static destructors under their feet.
    std::_Exit(1);
}
RequireFailHandler fail_handler = default_fail;
std::atomic<bool> output_line_open{false};

// The message as printf would write it: a reader that waits for whole lines
// must see it, so its line end is known before anything is printed.
std::string formatted(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}
}  // namespace

void require_set_fail_handler(RequireFailHandler handler) { fail_handler = handler ? handler : default_fail; }

void require_set_output_line_open(bool open) { output_line_open.store(open); }

void require(bool condition, const char* format, ...) {
    if (condition) return;
    va_list args;
    va_start(args, format);
    std::string message = formatted(format, args);
    va_end(args);
    if (message.empty() || message.back() != '\n') message.push_back('\n');
    if (output_line_open.exchange(false)) message.insert(message.begin(), '\n');
    const OutputLock last_words;
    std::fwrite(message.data(), 1, message.size(), stdout);
    fail_handler();
}
