"""The "eval" and "moves" developer commands and the "test e" suite, as a
GUI would send them: exact report and table text, refusals, fatal move
texts."""
import re

from engine import check, check_eq, finish, run_body

START_REPORT = (
    "|topic           |white mg / eg      |black mg / eg      |diff mg  / eg       |\n"
    "|----------------+-------------------+-------------------+--------------------|\n"
    "|material        |    3966 /     3966|    3966 /     3966|       0 /        0 |\n"
    "|psqt            |     -56 /      136|     -56 /      136|       0 /        0 |\n"
    "|activity        |      42 /       42|      42 /       42|       0 /        0 |\n"
    "|king shield     |      15 /        0|      15 /        0|       0 /        0 |\n"
    "|king threats    |       4 /        0|       4 /        0|       0 /        0 |\n"
    "|king open       |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|passers         |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|protected       |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|isolated        |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|doubled         |       0 /        0|       0 /        0|       0 /        0 |\n"
    "|bishop pair     |      20 /       40|      20 /       40|       0 /        0 |\n"
    "|rook pair       |       0 /      -20|       0 /      -20|       0 /        0 |\n"
    "|----------------+-------------------+-------------------+--------------------|\n"
    "|total           |    3991 /     4164|    3991 /     4164|       0 /        0 |\n"
    "\n"
    "game phase = 24/24\n"
    "static cp eval white = 0\n"
)

HEAD = "|topic                | value |\n|---------------------+-------|\n"
RULE = "|---------------------+-------|\n"


def table(*rows):
    """The ordering-value table: (topic, value) rows, then the total."""
    body = "".join(f"|{topic:<20} | {value:5d} |\n" for topic, value in rows)
    return HEAD + body + RULE + f"|{'total':<20} | {sum(v for _, v in rows):5d} |\n"


def body(lines):
    out, code = run_body(lines + ["quit"])
    return out, code


# The start position's report, with either side to move; the report never
# turns the score to the side to move.
out, code = body(["eval"])
check_eq("start position report", out, START_REPORT)
check_eq("start position exit", code, 0)
out, _ = body(["position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "eval"])
check_eq("start position report, black to move", out, START_REPORT)

# King and knight: the material row keeps 318, the score uses the corrected 20.
for side in "wb":
    out, _ = body([f"position fen 8/8/5K2/1N6/8/5k2/8/8 {side} - - 0 1", "eval"])
    check(
        f"king and knight material row ({side})",
        "|material        |     318 /      318|       0 /        0|     318 /      318 |\n" in out,
        out,
    )
    check(f"king and knight score ({side})", out.endswith("\ngame phase = 1/24\nstatic cp eval white = 51\n"), out)
    check(f"king and knight has no king rows ({side})", "|king" not in out, out)

# Ordering values of single moves, worked out from the piece-square tables
# (phase 24 unless said): PSQT = mg difference at phase 24.
CASES = [
    ("pawn push", ["eval e2e4"], table(("PSQT", 21), ("destination bad", 0))),
    ("promotion letter k is no promotion", ["eval e2e4k"], table(("PSQT", 21), ("destination bad", 0))),
    # Black's tables for Black: e7 and e5 read White's e2 and e4.
    ("black pawn push", ["position startpos moves e2e4", "eval e7e5"], table(("PSQT", 21), ("destination bad", 0))),
    # 90 - 90 / 8 + 500 = 579; the pawn from e4 (18) to d5 (20).
    (
        "capture",
        ["position startpos moves e2e4 d7d5", "eval e4d5"],
        table(("PSQT", 2), ("destination bad", 0), ("capture bonus", 579)),
    ),
    # e5 (20) to d6 (15); the target square is empty.
    (
        "en passant",
        ["position fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "eval e5d6"],
        table(("PSQT", -5), ("destination bad", 0), ("en passant bonus", 600)),
    ),
    # Phase 0: the end-game tables alone, a7 75 to a8 0.
    (
        "promotion",
        ["position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1", "eval a7a8q"],
        table(("PSQT", -75), ("destination bad", 0), ("promotion bonus", 950)),
    ),
    # Phase 1: (-25 * 1 - 75 * 23) / 24 = -72; 318 - 11 + 500 = 807.
    (
        "capturing promotion",
        ["position fen 1n5k/P7/8/8/8/8/8/K7 w - - 0 1", "eval a7b8q"],
        table(("PSQT", -72), ("destination bad", 0), ("promotion bonus", 950), ("capture bonus", 807)),
    ),
    # The pawn on e4 guards f3: a knight going there loses half its value.
    (
        "destination bad",
        ["position fen rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "eval g1f3"],
        table(("PSQT", 20), ("destination bad", -159)),
    ),
]
for name, lines, want in CASES:
    out, code = body(lines)
    check_eq(name, out, want)
    check_eq(name + ": exit", code, 0)

# Moves that are not the side to move's: refused with one line, nothing else.
for text, setup in [
    ("e7e5", []),
    ("e3e4", []),
    ("e2e4p", []),
    ("e2e4x", []),
    ("e2e4", ["position startpos moves e2e4"]),
]:
    out, code = body(setup + [f"eval {text}"])
    check_eq(f"refused {text}", out, f"info string eval: not a move of the side to move: {text}\n")
    check_eq(f"refused {text}: exit", code, 0)

out, code = body(["eval e2e4 e7e5"])
check_eq("two arguments print nothing", out, "")

# Malformed move texts end the engine through the move reader.
for text, message in [
    ("i2e4", "illegal uci square: i2e4\n"),
    ("e2e9", "illegal uci square: e9\n"),
    ("e2e", "illegal uci move: e2e\n"),
]:
    out, code = run_body([f"eval {text}", "eval"])
    check_eq(f"fatal {text}", out, message)
    check_eq(f"fatal {text}: exit", code, 1)

# "moves" in the start position: twenty lines, best first.
START_VALUES = {
    "a2a3": -3,
    "a2a4": 0,
    "b2b3": -3,
    "b2b4": 0,
    "c2c3": 0,
    "c2c4": 12,
    "d2d3": 8,
    "d2d4": 21,
    "e2e3": 8,
    "e2e4": 21,
    "f2f3": -4,
    "f2f4": 1,
    "g2g3": -3,
    "g2g4": -3,
    "h2h3": -3,
    "h2h4": 0,
    "b1a3": 4,
    "b1c3": 20,
    "g1f3": 20,
    "g1h3": 4,
}
out, code = body(["moves"])
lines = out.splitlines()
check_eq("moves: count", len(lines), 20)
seen = {}
for line in lines:
    m = re.fullmatch(r"([a-h][1-8][a-h][1-8]) ([pn]) \[value = (-?\d+)\]", line)
    check("moves: line format", m is not None, line)
    if m:
        seen[m.group(1)] = int(m.group(3))
        check(
            "moves: mover letter", m.group(2) == ("n" if m.group(1)[0] in "bg" and m.group(1)[1] == "1" else "p"), line
        )
check_eq("moves: values", seen, START_VALUES)
values = [seen.get(l.split()[0], 0) for l in lines]
check("moves: falling order", values == sorted(values, reverse=True), out)

# A capture carries the victim's letter and sorts first.
out, _ = body(["position startpos moves e2e4 d7d5", "moves"])
check_eq("moves with a capture: first line", out.splitlines()[0] if out else "", "e4d5 p [value = 581] [capture = p]")
check("moves with a capture: one capture", out.count("[capture = ") == 1, out)
out, _ = body(["position fen 1n5k/P7/8/8/8/8/8/K7 w - - 0 1", "moves"])
check(
    "moves: promotions with their letters",
    "a7b8q p [value = 1685] [capture = n]\n" in out and "a7a8n p [value = " in out,
    out,
)
# The listing leaves the position alone.
out, _ = body(["moves", "eval"])
check("moves then eval", out.endswith(START_REPORT), out[-300:])

# The evaluation suite: 72 blocks, then the summary; the summary agrees with
# the blocks it printed and is the evaluation's own result.
out, code = body(["test e"])
check_eq("test e: exit", code, 0)
blocks = re.findall(r"testing (.*):\n(.*)\neval =  (-?\d+) \(<(-?\d+), (-?\d+)>\)\n((?:FAIL: .*\n)?)-{46}\n", out)
check_eq("test e: blocks", len(blocks), 72)
check(
    "test e: first block",
    out.startswith(
        "testing startpos:\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\neval =  0 (<0, 0>)\n"
        + "-" * 46
        + "\n"
    ),
    out[:300],
)
passed = distance = 0
for label, fen, e, lo, hi, failure in blocks:
    e, lo, hi = int(e), int(lo), int(hi)
    inside = lo <= e <= hi
    passed += inside
    mid = lo + int((hi - lo) / 2)
    distance += abs(mid - e)
    if e < lo:
        check_eq(f"test e: {label} below", failure, f"FAIL: eval = {e} below expected bounds = {lo}\n")
    elif e > hi:
        check_eq(f"test e: {label} above", failure, f"FAIL: eval = {e} above expected bounds = {hi}\n")
    else:
        check_eq(f"test e: {label} passes", failure, "")
check("test e: summary", out.endswith(f"EVAL TESTS {passed}/72 (total dist = {distance}) \n"), out[-200:])
check_eq("test e: result", (passed, distance), (52, 4141))

finish()
