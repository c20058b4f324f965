#pragma once
// Fatal input errors: print the formatted message on standard output, on a
// line of its own, and end the process with exit status 1.

// When the condition is false, prints the message and ends the process. A
// message without a line end gets one.
void require(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// What happens after the message is printed. The default flushes standard
// output and ends the process with status 1; test harnesses install their own.
using RequireFailHandler = void (*)();
void require_set_fail_handler(RequireFailHandler handler);

// Says whether standard output holds a line begun and not yet ended (a
// progress line); a fatal message then ends that line before its own.
void require_set_output_line_open(bool open);
