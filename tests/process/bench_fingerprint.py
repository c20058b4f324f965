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
        elif m := REPORT.match(line + " "):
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


def figures(items):
    """(positions, iteration reports, node sum) of a fingerprint."""
    positions = len(dict.fromkeys(p for p, _, _ in items if p))
    depths = [int(v) for _, k, v in items if k.startswith("depth")]
    return positions, len(depths), sum(depths)


def check_list(want):
    """Each position of the list has its reports and one bestmove; the
    verdict comes once, last."""
    check_eq("the list's verdict", [k for p, k, _ in want if p is None], ["verdict"])
    check_eq("the list ends with its verdict", want[-1][1] if want else None, "verdict")
    for position in dict.fromkeys(p for p, _, _ in want if p):
        kinds = [k for p, k, _ in want if p == position]
        check(
            f"the list's {position}",
            len(kinds) > 1 and kinds.count("bestmove") == 1 and kinds[-1] == "bestmove",
            repr(kinds),
        )


def compare(got, want):
    positions, reports, nodes = figures(want)
    got_positions, got_reports, got_nodes = figures(got)
    check_eq("positions searched", got_positions, positions)
    check_eq("iteration reports", got_reports, reports)
    check_eq("node sum", got_nodes, nodes)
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
    check(
        "order",
        [(p, k) for p, k, _ in got] == [(p, k) for p, k, _ in want],
        "reports arrive in another order than listed",
    )


want = read_list()
check_list(want)
out, code = run(["bench"], timeout=1800)
check_eq("exit status", code, 0)
compare(fingerprint(out.splitlines()), want)
print("bench: %d positions, %d iteration reports, %d nodes" % figures(want))
finish()
