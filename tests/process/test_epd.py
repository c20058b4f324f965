"""The "--epd" batch mode: output lines and counts, averaging over rounds,
every fatal message, and the full time given to each position."""
import os
import re
import tempfile
import time

from engine import check, check_eq, finish, run, run_body, startup_lines

EPD_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "epd")
# Three counted lines: a mate in one (always found: 1), a suite position with
# a long comment, the mate position again with a wrong expected move (0);
# the empty, blank, "am"-only and move-less "bm" lines between are skipped.
SHORT = os.path.join(EPD_DIR, "short.epd")
SHORT_DIGITS = re.compile(r"1[01]0")
# A mate in one, then two ordinary suite positions; no line end at the end.
TIMING = os.path.join(EPD_DIR, "timing.epd")
TIMING_DIGITS = re.compile(r"1[01][01]")
WAC_SET3 = os.path.join(EPD_DIR, "wac_set3.epd")


def epd(ms, rounds, *files):
    return run_body([], args=("--epd", str(ms), str(rounds), *files), timeout=600)


def check_report(name, body, ms, rounds, files):
    """Checks every line of a finished run, in order. files: (path, digit
    pattern) pairs, run in each round. Returns the digit strings in order."""
    lines = body.split("\n")
    check(name + ": ends with a line end", lines[-1] == "", repr(body[-80:]))
    lines = lines[:-1]
    expected_count = 2 + rounds * (2 + len(files)) + 2
    if len(lines) != expected_count:
        check(name + ": line count", False, f"want {expected_count} lines, got:\n{body}")
        return []
    check_eq(name + ": ms line", lines[0], f"ms = {ms}")
    check_eq(name + ": rounds line", lines[1], f"rounds = {rounds}")
    at = 2
    all_digits = []
    total_correct = total_lines = 0
    for r in range(1, rounds + 1):
        check_eq(f"{name}: round {r} head", lines[at], f"starting round {r} ...")
        at += 1
        round_correct = round_lines = 0
        for path, pattern in files:
            m = re.fullmatch(re.escape(f"file {path} : ") + r"([01]*) = (\d+) / (\d+)", lines[at])
            at += 1
            if not m:
                check(f"{name}: file line", False, repr(lines[at - 1]))
                continue
            digits, correct, count = m.group(1), int(m.group(2)), int(m.group(3))
            check(f"{name}: digits of {path}", pattern.fullmatch(digits), digits)
            check_eq(f"{name}: correct count of {path}", correct, digits.count("1"))
            check_eq(f"{name}: line count of {path}", count, len(digits))
            round_correct += correct
            round_lines += count
            all_digits.append(digits)
        check_eq(f"{name}: round {r} score", lines[at], f"round score {round_correct} / {round_lines} ")
        at += 1
        total_correct += round_correct
        total_lines += round_lines
    check_eq(name + ": total", lines[at], f"TOTAL EPD TEST {total_correct // rounds} / {total_lines // rounds} ")
    check(name + ": time line", re.fullmatch(r"time \d+\.\d{3}s", lines[at + 1]), repr(lines[at + 1]))
    return all_digits


def test_one_round():
    body, code = epd(50, 1, SHORT)
    check_eq("one round: exit status", code, 0)
    check_report("one round", body, 50, 1, [(SHORT, SHORT_DIGITS)])


def test_two_rounds_average():
    # Two files per round; the total is the sum of both rounds halved.
    body, code = epd(50, 2, SHORT, TIMING)
    check_eq("two rounds: exit status", code, 0)
    check_report("two rounds", body, 50, 2, [(SHORT, SHORT_DIGITS), (TIMING, TIMING_DIGITS)])


def test_every_suite_move_reads():
    # Twenty SAN texts of the suite positions; a time of 0 still completes
    # the first iteration of each search.
    body, code = epd(0, 1, WAC_SET3)
    check_eq("set 3: exit status", code, 0)
    check_report("set 3", body, 0, 1, [(WAC_SET3, re.compile(r"[01]{20}"))])


def test_argument_errors():
    body, code = epd(50, 1)
    check_eq("too few arguments", (body, code), ("illegal argument\n", 1))
    for rounds in (0, -1):
        body, code = epd(50, rounds, SHORT)
        check_eq(f"rounds {rounds}", (body, code), (f"ms = 50\nrounds = {rounds}\nillegal argument\n", 1))


def test_missing_or_unreadable_file():
    # A directory opens but cannot be read: it fails as a missing file does.
    missing = os.path.join(tempfile.gettempdir(), "talvik-no-such-file.epd")
    with tempfile.TemporaryDirectory() as directory:
        for kind, name in (("missing", missing), ("directory", directory)):
            body, code = epd(50, 1, name)
            check_eq(
                f"{kind} file",
                (body, code),
                (f"ms = 50\nrounds = 1\nstarting round 1 ...\nfile {name} : \nfile {name} not found\n", 1),
            )
            # As a second file it ends the run after the first file's report.
            body, code = epd(50, 1, TIMING, name)
            head = "ms = 50\nrounds = 1\nstarting round 1 ...\n"
            tail = f"file {name} : \nfile {name} not found\n"
            m = re.fullmatch(re.escape(head + f"file {TIMING} : ") + r"1[01][01] = [0-3] / 3\n" + re.escape(tail), body)
            check(f"{kind} second file", m and code == 1, f"status {code}:\n{body}")


START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
MATE = '6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id "back rank mate";'

FATAL_CASES = [
    ("8/8/8/8/8/8/8/8 w bm e4;", "FEN was not comprised of at least 4 parts\n"),
    ("rnbqkbnr/8 w - - bm e4;", "FEN board was not comprised of 8 ranks: 'rnbqkbnr'\n"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - bm e4;", "FEN unknown symbol: x\n"),
    (START + " bm Nbd2xx+!;", "san parse error: move string was too long (1)\n"),
    (START + ' bm e2e4e5; id "five coordinates";', "san parse error (2) \n"),
    (START + " bm e5;", "san parse error (4)\n"),
    (START + " bm Nd4;", "san parse error (5)\n"),
    (START + " bm N3f;", "illegal uci square: 3f\n"),
]


def test_fatal_lines():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bad.epd")
        head = f"ms = 50\nrounds = 1\nstarting round 1 ...\nfile {path} : "
        for line, message in FATAL_CASES:
            with open(path, "w") as f:
                f.write(line + "\n" + START + " bm e4;\n")
            body, code = epd(50, 1, path)
            check_eq(f"fatal line {line!r}", (body, code), (head + "\n" + message, 1))
        # The digits printed before the failing line stay on the output.
        with open(path, "w") as f:
            f.write(MATE + "\n" + START + " bm Nd4;\n")
        body, code = epd(50, 1, path)
        check_eq("digits before a fatal line", (body, code), (head + "1\nsan parse error (5)\n", 1))


def test_each_position_gets_its_time():
    # The mate in one ends its search after the first iteration; the two
    # positions after it must still be searched for their full second each.
    head = startup_lines()
    began = time.monotonic()
    out, code = run([], args=("--epd", "1000", "1", TIMING), timeout=600)
    wall = time.monotonic() - began
    check_eq("timing: exit status", code, 0)
    check("timing: start-up lines", out.startswith(head), out[:200])
    check_report("timing", out[len(head) :], 1000, 1, [(TIMING, TIMING_DIGITS)])
    check("timing: wall time", wall >= 2.0, f"{wall:.3f}s")
    m = re.search(r"^time (\d+\.\d{3})s$", out, re.M)
    check("timing: reported time", m and float(m.group(1)) >= 2.0, out[-40:])


if __name__ == "__main__":
    test_one_round()
    test_two_rounds_average()
    test_every_suite_move_reads()
    test_argument_errors()
    test_missing_or_unreadable_file()
    test_fatal_lines()
    test_each_position_gets_its_time()
    finish()
