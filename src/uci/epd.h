#pragma once
// "--epd <ms> <rounds> <file>...": scores the engine on EPD test files.
int epd_run(int argc, char** argv);
