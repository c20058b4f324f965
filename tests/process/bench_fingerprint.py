"""The bench fingerprint: every node count, best move and the verdict of
"bench" equal the committed list in bench_fingerprint.txt.

The search is fixed to the node, so any change meant to keep its behaviour
must leave these numbers alone. The list is written by hand from a trusted
run and changes only with a deliberate change of the search; nothing here
rewrites it."""
import os
import re

from engine import check, check_eq, finish, run

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_fingerprint.txt")
POSITIONS = 20
DEPTH_LINES = 219
# The listed node counts add up to this; a slip in editing the list shows here.
NODE_SUM = 41_492_507

TESTING = re.compile(r"testing (\S+) \.\.\.$")
# Iteration reports; the "currmove" lines of long iterations carry no node
# count and depend on the clock, so they are not part of the fingerprint.
REPORT = re.compile(r"info depth (\d+) .*\bnodes (\d+) ")


def fingerprint(lines):
    """(position, kind, value) triples in output order: kind is a depth
    ("depth 7") or "bestmove"; the verdict line comes last as (None, ...)."""
    out = []
    position = None
    for line in lines:
        line = line.rstrip()
        m = TESTING.match(line)
        if m:
            position = m.group(1)
        elif (m := REPORT.match(line + " ")):
            out.append((position, f"depth {m.group(1)}", m.group(2)))
        elif line.startswith("bestmove"):
            out.append((position, "bestmove", line))
        elif line.startswith("SEARCH TESTS"):
            out.append((None, "verdict", line))
    return out


def read_list():
    out = []
    for line in open(LIST):
        line = line.rstrip()
        if line.startswith("SEARCH TESTS"):
            out.append((None, "verdict", line))
            continue
        position, rest = line.split(" ", 1)
        if rest.startswith("bestmove"):
            out.append((position, "bestmove", rest))
        else:
            m = re.fullmatch(r"(depth \d+) nodes (\d+)", rest)
            out.append((position, m.group(1), m.group(2)))
    return out


def by_key(items):
    return {(p, k): v for p, k, v in items}


def compare(got, want):
    got_positions = list(dict.fromkeys(p for p, _, _ in got if p))
    check_eq("positions searched", len(got_positions), POSITIONS)
    check_eq("iteration reports", sum(1 for _, k, _ in got if k.startswith("depth")), DEPTH_LINES)
    # Every line of the list must appear, in the same position and order.
    got_map = by_key(got)
    for position, kind, value in want:
        where = f"{position} {kind}" if position else "verdict"
        if (position, kind) not in got_map:
            check(where, False, f"missing (want {value})")
        elif got_map[(position, kind)] != value:
            check(where, False, f"got {got_map[(position, kind)]!r}, want {value!r}")
    want_keys = set((p, k) for p, k, _ in want)
    for position, kind, value in got:
        if (position, kind) not in want_keys:
            check(f"{position} {kind}", False, f"not in the list (got {value!r})")
    check("order", [(p, k) for p, k, _ in got] == [(p, k) for p, k, _ in want],
          "reports arrive in another order than listed")


want = read_list()
check_eq("lines in the list", len(want), DEPTH_LINES + POSITIONS + 1)
check_eq("node sum of the list", sum(int(v) for _, k, v in want if k.startswith("depth")), NODE_SUM)
out, code = run(["bench"], timeout=1800)
check_eq("exit status", code, 0)
compare(fingerprint(out.splitlines()), want)
finish()
