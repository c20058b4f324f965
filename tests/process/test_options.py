"""setoption: grammar, messages, exit status, and the effect of each option."""

from engine import check, check_eq, finish, info_depths, run_body

UCI_OPTION_LINES = [
    "option name Move Overhead type spin default 0 min 0 max 50000",
    "option name Hash type spin default 128 min 1 max 32766",
    "option name Ponder type check default false",
    "option name OwnBook type check default false",
    "option name Contempt type spin default 0 min -250 max 250",
]

# Fatal values: (option lines, message). Nothing after the fatal line is read.
FATAL = [
    (["setoption name Hash value 0"], "hash size was too small 0 vs min 1\n"),
    (["setoption name Hash value 32767"], "hash size was too big 32767 vs max 32766\n"),
    (["setoption name Hash value lots"], "hash size was too small 0 vs min 1\n"),
    (["setoption name Contempt value 251"], "contempt was too big 251 vs max 250\n"),
    (["setoption name Contempt value -251"], "contempt was too small -251 vs min -250\n"),
    (["setoption name Move Overhead value 50001"], "overhead was too big 50001 vs max 50000\n"),
    (["setoption name Move Overhead value -1"], "overhead was too small -1 vs min 0\n"),
    # Beyond 32 bits a value reads as the nearest limit, never as its low bits
    # (4294967360 would be 64, 4294967296 would be 0).
    (["setoption name Hash value 4294967360"], "hash size was too big 2147483647 vs max 32766\n"),
    (["setoption name Move Overhead value 4294967296"], "overhead was too big 2147483647 vs max 50000\n"),
    (["setoption name Contempt value -4294967296"], "contempt was too small -2147483648 vs min -250\n"),
]

# Lines that change nothing and what they print.
HARMLESS = [
    ("setoption", ""),
    ("setoption name Hash", ""),
    ("setoption name Hash value", ""),
    ("setoption value Hash x 64", ""),
    ("setoption name Threads value 4", "unknown option 'Threads'\n"),
    ("setoption name hash value 64", "unknown option 'hash'\n"),
    ("setoption name Move Overhead 100", "unknown option 'Move'\n"),
    ("setoption name Move Time value 100", "unknown option 'Move'\n"),
    ("setoption name Hash value 64 MiB", "unknown option 'Hash'\n"),
    ("setoption name UCI Analyse Mode value true", "unknown option 'UCI'\n"),
]


def main():
    for lines, message in FATAL:
        out, code = run_body(lines + ["isready"])
        check_eq(f"{lines[0]}: output", out, message)
        check_eq(f"{lines[0]}: exit status", code, 1)

    for line, printed in HARMLESS:
        out, code = run_body([line, "isready"])
        check_eq(f"{line}: output", out, printed + "readyok\n")
        check_eq(f"{line}: exit status", code, 0)

    # The limits themselves are accepted, and "uci" keeps printing the
    # defaults whatever was set.
    out, code = run_body(
        [
            "setoption name Hash value 1",
            "setoption name Hash value 2",
            "setoption name Contempt value -250",
            "setoption name Contempt value 250",
            "setoption name Move Overhead value 50000",
            "setoption name Move Overhead value 0",
            "setoption name Ponder value true",
            "setoption name OwnBook value true",
            "uci",
        ]
    )
    check_eq("limits accepted, uci unchanged: exit status", code, 0)
    check_eq(
        "uci option lines after setoption", [l for l in out.splitlines() if l.startswith("option")], UCI_OPTION_LINES
    )

    # Move Overhead is subtracted from the clock: 110 ms less 100 leaves no
    # usable time, so the engine answers with a depth-3 search.
    # ("do" waits for the search's move, so the end of input cannot cut it.)
    out, code = run_body(["setoption name Move Overhead value 100", "go wtime 110 btime 110", "do", "quit"])
    check_eq("overhead 100, clock 110: depths", info_depths(out.splitlines()), [1, 2, 3])
    check("overhead 100, clock 110: bestmove", out.rstrip("\n").splitlines()[-1].startswith("bestmove "), out)

    # A "ponderhit" with no ponder search does nothing, with Ponder on or off
    # (only the exact word "true" switches it on).
    for value in ("true", "True", "1"):
        out, code = run_body([f"setoption name Ponder value {value}", "ponderhit", "isready", "stop", "isready"])
        check_eq(f"Ponder {value}: ponderhit does nothing", out, "readyok\nreadyok\n")

    # OwnBook on answers from the book; off again, the engine searches.
    out, _ = run_body(
        [
            "setoption name OwnBook value true",
            "go depth 1",
            "setoption name OwnBook value false",
            "go depth 1",
            "isready",
        ]
    )
    lines = out.splitlines()
    check(
        "OwnBook on: first answer is a book move",
        lines and lines[0].startswith("bestmove ") and " ponder " in lines[0],
        out,
    )
    check_eq("OwnBook off again: search depths", info_depths(out.splitlines()), [1])
    out, _ = run_body(["setoption name OwnBook value TRUE", "go depth 1", "isready"])
    check_eq("OwnBook TRUE is off: search depths", info_depths(out.splitlines()), [1])

    # A resized table serves the search.
    out, _ = run_body(["setoption name Hash value 1", "position startpos moves e2e4", "go depth 4", "do"])
    check_eq("Hash 1: depths", info_depths(out.splitlines()), [1, 2, 3, 4])

    finish()


main()
