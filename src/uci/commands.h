#pragma once
// One handler per command word; argv holds the tokens after the command word.

void uci_cmd_uci(int argc, char** argv);
void uci_cmd_isready(int argc, char** argv);
void uci_cmd_ucinewgame(int argc, char** argv);
void uci_cmd_position(int argc, char** argv);
void uci_cmd_setoption(int argc, char** argv);
void uci_cmd_go(int argc, char** argv);
void uci_cmd_stop(int argc, char** argv);
void uci_cmd_ponderhit(int argc, char** argv);
void uci_cmd_d(int argc, char** argv);
void uci_cmd_info(int argc, char** argv);
void uci_cmd_do(int argc, char** argv);
void uci_cmd_perft(int argc, char** argv);
void uci_cmd_test(int argc, char** argv);
void uci_cmd_bench(int argc, char** argv);
void uci_cmd_tt(int argc, char** argv);
void uci_cmd_eval(int argc, char** argv);
void uci_cmd_moves(int argc, char** argv);
void uci_cmd_pf(int argc, char** argv);

// Plays UCI move texts on the current position, each tested for legality first.
void uci_play_moves(int argc, char** argv);
