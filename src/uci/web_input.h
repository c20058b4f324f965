#pragma once
// The command lines of the WebAssembly build. A browser worker has no
// standard input and node's pipes do not block under emscripten, so the
// command loop runs on a thread of its own and takes its lines from a queue
// that JavaScript fills through two exported functions:
//   talvik_input_line(bytes, length)  one line, without its "\n"
//   talvik_input_end()                the end of the input
// Only the WebAssembly build compiles this.
#include <string>

// Waits for the next line; false once the input has ended and every line
// queued before its end has been taken.
bool web_input_next_line(std::string& line);

// Ends the runtime with status 1 after a fatal input error, from any thread,
// at once and without exit handlers, as _Exit ends the native engine: the
// runtime is stopped from its own thread, so that the thread that failed is
// unwound rather than left to trap on its way out.
[[noreturn]] void web_input_fatal_exit();
