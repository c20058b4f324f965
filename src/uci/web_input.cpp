#include "uci/web_input.h"

#include <emscripten/emscripten.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {
// Filled by the runtime's main thread, emptied by the command loop's.
struct InputQueue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::string> lines;
    bool ended = false;
};
InputQueue queue;
}  // namespace

bool web_input_next_line(std::string& line) {
    std::unique_lock lock(queue.mutex);
    queue.cv.wait(lock, [] { return !queue.lines.empty() || queue.ended; });
    if (queue.lines.empty()) return false;
    line = std::move(queue.lines.front());
    queue.lines.pop_front();
    return true;
}

// The caller keeps the bytes; they are copied before the call returns. The
// lock is held only for the push: the browser's main thread cannot sleep on
// it and spins while the command loop holds it.
extern "C" EMSCRIPTEN_KEEPALIVE void talvik_input_line(const char* bytes, int length) {
    std::string line(bytes, length > 0 ? static_cast<size_t>(length) : 0);
    {
        std::lock_guard lock(queue.mutex);
        queue.lines.push_back(std::move(line));
    }
    queue.cv.notify_one();
}

extern "C" EMSCRIPTEN_KEEPALIVE void talvik_input_end() {
    {
        std::lock_guard lock(queue.mutex);
        queue.ended = true;
    }
    queue.cv.notify_one();
}
