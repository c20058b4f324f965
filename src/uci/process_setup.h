#pragma once
// Settings of the process that the engine's output and timing rely on, made
// once at start-up before anything is read or printed.

// Standard input and output carry the bytes as they are (no line-end
// translation, no end-of-file byte), and sleeps and timers are kept to the
// millisecond where the system's default tick is coarser.
void process_setup();
// Undoes what process_setup asked of the system.
void process_teardown();
