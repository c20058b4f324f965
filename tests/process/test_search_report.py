"""The search's report lines: info, currmove, bestmove, depth limits, and
the same lines (all but nps) on every run."""
import re
import time

from engine import SANITIZED, Session, bestmoves, check, check_eq, finish
from positions import MATED_FEN, MIDDLE_GAME_FEN, STALEMATE_FEN

WAIT = 300 if SANITIZED else 60
REPORT = re.compile(r"info depth (\d+) score cp (-?\d+) nodes (\d+) nps (\d+) pv (.*)")
MATED = "position fen " + MATED_FEN
STALEMATE = "position fen " + STALEMATE_FEN


def bestmove_count(session):
    return len(bestmoves(session.lines))


def searched(*commands):
    """Sends the commands, each "go" waiting for its bestmove; returns the
    info and bestmove lines and the exit status."""
    s = Session()
    for c in commands:
        want = bestmove_count(s) + 1
        s.send(c)
        if c.startswith("go"):
            deadline = time.monotonic() + WAIT
            while bestmove_count(s) < want and time.monotonic() < deadline and s.proc.poll() is None:
                s.wait_for(lambda l: False, 0.01)
            check(c + ": answered", bestmove_count(s) >= want, "\n".join(s.lines[-10:]))
    s.send("quit")
    code = s.close(WAIT)
    return [l for l in s.lines if l.startswith(("info", "bestmove"))], code


def reports(lines):
    return [REPORT.fullmatch(l) for l in lines if l.startswith("info depth") and " score " in l]


def formats():
    lines, code = searched("position startpos", "go depth 4")
    check_eq("depth 4: exit status", code, 0)
    rs = reports(lines)
    check_eq("depth 4: one report per iteration", [int(r.group(1)) if r else None for r in rs], [1, 2, 3, 4])
    for r in rs:
        if r:
            pv = r.group(5).rstrip(" ").split(" ")
            check("pv moves", all(re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", m) for m in pv), r.group(0))
            check("pv at most depth moves", len(pv) <= int(r.group(1)), r.group(0))
    last = rs[-1]
    pv = last.group(5).split(" ") if last else []
    want = f"bestmove {pv[0]} ponder {pv[1]}" if len(pv) > 1 else f"bestmove {pv[0] if pv else '?'}"
    check_eq("bestmove follows the last pv", lines[-1], want)

    # Depth 0 searches nothing, and so do 256 and 512 (8 bits); 200 is capped
    # at 128; 300 reads as 44.
    for go, depth in (
        ("go depth 0", 0),
        ("go depth 256", 0),
        ("go depth 512", 0),
        ("go depth 200", 128),
        ("go depth 300", 44),
    ):
        lines, _ = searched(MATED, go)
        check_eq(go + ": lines", lines, no_move_reports(-10000, depth) + ["bestmove (none)"])
    lines, _ = searched("position startpos", "go depth 256")
    check_eq("start position, go depth 256: lines", lines, ["bestmove (none)"])


def no_move_reports(score, depth):
    """The reports of a root without moves up to depth: no variation, no speed."""
    return [f"info depth {d} score cp {score} nodes 1 nps 0" for d in range(1, depth + 1)]


def no_move_roots():
    # A checkmated or stalemated root reports every iteration without a
    # variation and answers "bestmove (none)" when the search may answer:
    # at its depth, after "stop", at the end of its iterations under a
    # clock, after "ponderhit".
    held = (
        ("go infinite", "stop", ()),
        ("go ponder wtime 600000 btime 600000", "ponderhit", ("setoption name Ponder value true",)),
    )
    for position, score in ((MATED, -10000), (STALEMATE, 0)):
        lines, code = searched(position, "go depth 3")
        check_eq(f"{position}, go depth 3: lines", lines, no_move_reports(score, 3) + ["bestmove (none)"])
        check_eq(f"{position}, go depth 3: exit status", code, 0)
        lines, _ = searched(position, "go wtime 600000 btime 600000")
        check_eq(f"{position}, clock: lines", lines, no_move_reports(score, 128) + ["bestmove (none)"])
        for go, release, setup in held:
            s = Session(*setup, position, go)
            s.expect(f"{position}, {go}: depth 128", lambda l: l.startswith("info depth 128 "), WAIT)
            early = s.sync(f"{position}, {go}")
            check_eq(
                f"{position}, {go}: lines before {release}",
                [l for l in early if l.startswith(("info", "best"))],
                no_move_reports(score, 128),
            )
            s.send(release)
            s.expect(f"{position}, {go}: bestmove after {release}", lambda l: l.startswith("bestmove"), WAIT)
            late = s.sync(f"{position}, {release}")
            check_eq(f"{position}, {go}: lines after {release}", late, ["bestmove (none)"])
            s.send("quit")
            check_eq(f"{position}, {go}: exit status", s.close(WAIT), 0)


def currmove_lines():
    # After an iteration of more than 2,500,000 nodes the next one names each
    # root move after the first as it starts on it.
    lines, _ = searched("position startpos", "go depth 13")
    big = None
    for i, l in enumerate(lines):
        r = REPORT.fullmatch(l)
        if r and int(r.group(3)) > 2500000:
            big = (i, int(r.group(1)))
            break
    check("currmove: some iteration above 2,500,000 nodes", big is not None, "\n".join(lines))
    if not big:
        return
    i, d = big
    before = [l for l in lines[:i] if " currmove " in l]
    check_eq("currmove: none before the big iteration", before, [])
    after = [l for l in lines[i + 1 :] if " currmove " in l]
    if d < 13:
        numbers = [
            int(re.fullmatch(rf"info depth {d + 1} currmove [a-h][1-8][a-h][1-8] currmovenumber (\d+)", l).group(1))
            if re.fullmatch(rf"info depth {d + 1} currmove \S+ currmovenumber \d+", l)
            else -1
            for l in after
            if l.startswith(f"info depth {d + 1} ")
        ]
        check_eq("currmove: moves 2 to 20 of the next iteration", numbers, list(range(2, 21)))


def determinism():
    script = (
        "position startpos",
        "go depth 7",
        "position fen " + MIDDLE_GAME_FEN,
        "go depth 6",
        "position startpos moves e2e4 e7e5 g1f3",
        "go depth 6",
    )
    runs = []
    for _ in range(2):
        lines, code = searched(*script)
        check_eq("determinism: exit status", code, 0)
        runs.append([re.sub(r" nps \d+", " nps _", l) for l in lines])
    check_eq("determinism: identical lines but nps", runs[0], runs[1])
    check_eq("determinism: three answers", len([l for l in runs[0] if l.startswith("bestmove")]), 3)


def main():
    formats()
    no_move_roots()
    currmove_lines()
    determinism()
    finish()


main()
