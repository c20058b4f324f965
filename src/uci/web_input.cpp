#include "uci/web_input.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

// The runtime ends as the native engine does after a fatal error: at once,
// with no exit handlers. Those would wait for threads that cannot go on: the
// search that its thread's destructor joins writes its last line through
// this very thread, which is busy joining it; and stdio's exit takes the
// output lock that the failed thread still holds (perft and eval hold it
// for their whole answer, and the message is printed under it).
void exit_on_runtime_thread(int status) { std::_Exit(status); }
}  // namespace

void web_input_fatal_exit() {
    // The message has its line end: the runtime hands output on only whole
    // lines, and nothing flushes a partial one after this.
    std::fflush(stdout);
    if (emscripten_is_main_runtime_thread()) exit_on_runtime_thread(1);
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(exit_on_runtime_thread), 1);
    emscripten_exit_with_live_runtime();
    __builtin_unreachable();
}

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
