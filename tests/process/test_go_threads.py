"""The go / stop / ponderhit layer: clock searches, immediate answers, the
book, pondering. Runs under ThreadSanitizer too."""
# ctest labels: threads
import re

from engine import SANITIZED, Session, bestmoves, check, check_eq, finish, info_depths, legal_moves, run_body
from positions import MATE_IN_ONE_FEN

START_MOVES = {
    "a2a3",
    "a2a4",
    "b2b3",
    "b2b4",
    "c2c3",
    "c2c4",
    "d2d3",
    "d2d4",
    "e2e3",
    "e2e4",
    "f2f3",
    "f2f4",
    "g2g3",
    "g2g4",
    "h2h3",
    "h2h4",
    "b1a3",
    "b1c3",
    "g1f3",
    "g1h3",
}
# White's only legal move is Kxb2.
ONE_MOVE_FEN = "k7/8/8/8/8/8/1r6/K7 w - - 0 1"
# The book's first moves and Black's replies to them.
BOOK_REPLIES = {
    "d2d4": {"d7d5", "g8f6"},
    "e2e4": {"c7c5", "e7e5"},
    "g1f3": {"d7d5", "g8f6", "g7g6", "c7c5", "e7e6", "c7c6"},
    "c2c4": {"g8f6", "c7c5", "e7e6", "e7e5", "c7c6"},
    "g2g3": {"d7d5", "g8f6", "g7g6", "e7e5"},
}
WAIT = 120 if SANITIZED else 30


class Game(Session):
    wait = WAIT

    def finish_game(self, name):
        self.send("quit")
        check_eq(name + ": exit status", self.close(), 0)


def clock_searches():
    # White and Black each read their own clock; one legal bestmove each.
    for position in ("position startpos", "position startpos moves e2e4 c7c5"):
        g = Game("setoption name Move Overhead value 0", position, "go wtime 3000 btime 3000 winc 20 binc 20")
        line = g.expect(f"{position}: bestmove", lambda l: l.startswith("bestmove"))
        if line:
            check(f"{position}: legal bestmove", line.split()[1] in legal_moves(position), line)
        g.sync(position)
        check_eq(f"{position}: one bestmove", len(bestmoves(g.lines)), 1)
        g.finish_game(position)

    # Fixed-time shapes: one legal bestmove each.
    g = Game("position startpos")
    for go in ("go movetime 100", "go time 100", "go movetime 100ms", "go"):
        g.send(go)
        line = g.expect(f"{go}: bestmove", lambda l: l.startswith("bestmove"))
        if line:
            check(f"{go}: legal", line.split()[1] in START_MOVES, line)
    g.finish_game("fixed time")

    # movestogo, and a second clock go right after the first: the clock
    # state is clean again each time.
    g = Game("position startpos", "go wtime 2000 btime 2000 movestogo 40")
    g.expect("movestogo: bestmove", lambda l: l.startswith("bestmove"))
    g.send("position startpos moves e2e4")
    g.send("go wtime 2000 btime 2000 movestogo 39")
    g.expect("second clock go: bestmove", lambda l: l.startswith("bestmove"))
    g.sync("movestogo")
    check_eq("two clock searches: bestmoves", len(bestmoves(g.lines)), 2)
    g.finish_game("movestogo")


def answers_without_clock():
    # No usable clock (or a shape "go" does not take itself): depth 3.
    # "do" waits for the search's move, so the end of input cannot cut it.
    # The engine has no node or mate limit and takes no two limits at once.
    for go in (
        "go wtime 15",
        "go depth abc",
        "go movetime 200 x y",
        "go btime 100000",
        "go nodes 1000000000",
        "go mate 3",
        "go depth 8 movetime 100000",
    ):
        out, code = run_body(["position startpos", go, "do"])
        check_eq(f"{go}: depth-3 search", info_depths(out.splitlines()), [1, 2, 3])
        check_eq(f"{go}: bestmoves", len(bestmoves(out.splitlines())), 1)

    # The depth is cut to 8 bits: 257 is 1.
    out, code = run_body(["position startpos", "go depth 257", "do"])
    check_eq("go depth 257: depths", info_depths(out.splitlines()), [1])

    # One legal move under a clock: the answer at once, no search.
    out, code = run_body([f"position fen {ONE_MOVE_FEN}", "go wtime 100000 btime 100000", "isready"])
    check_eq("one legal move: output", out, "bestmove a1b2\nreadyok\n")
    check_eq("one legal move: exit status", code, 0)

    # "stop" with nothing running prints nothing, nor does "ponderhit" with
    # the Ponder option off.
    for idle in ("stop", "ponderhit"):
        out, code = run_body([idle, "isready"])
        check_eq(f"{idle} when idle", out, "readyok\n")


def infinite_and_restarts():
    # "go infinite" runs until "stop"; "ponderhit" with Ponder off leaves it.
    g = Game("position startpos", "go infinite")
    g.expect("infinite: first iteration", lambda l: l.startswith("info depth 1 "))
    g.send("ponderhit")
    before = g.sync("infinite")
    check_eq("infinite: no bestmove before stop", bestmoves(before), [])
    g.send("stop")
    g.expect("infinite: bestmove after stop", lambda l: l.startswith("bestmove"))

    # A "go" during a search stops it first: each go gets its own bestmove,
    # the old one before the new search reports.
    g.send("go infinite")
    g.expect("second infinite: first iteration", lambda l: l.startswith("info depth 1 "))
    g.send("go depth 2")
    g.expect("restart: bestmove of the stopped search", lambda l: l.startswith("bestmove"))
    g.expect("restart: new search reports", lambda l: l.startswith("info depth 1 "))
    g.expect("restart: new search reports depth 2", lambda l: l.startswith("info depth 2 "))
    g.expect("restart: bestmove of the new search", lambda l: l.startswith("bestmove"))

    # Hash during a search: the search is stopped and answers first.
    g.send("go infinite")
    g.expect("hash: search running", lambda l: l.startswith("info depth 1 "))
    g.send("setoption name Hash value 2")
    g.expect("hash: the search answered", lambda l: l.startswith("bestmove"))
    g.send("go depth 3")
    g.expect("hash: new table searches", lambda l: l.startswith("info depth 3 "))
    g.expect("hash: bestmove of the new search", lambda l: l.startswith("bestmove"))
    g.sync("restarts")
    check_eq("restarts: bestmoves in all", len(bestmoves(g.lines)), 5)
    g.finish_game("restarts")


def pondering():
    ponder_on = "setoption name Ponder value true"
    do_refused = "info string do: search still running, send stop first"

    # A GUI may ponder without setting the option: "go ponder" is answered
    # the same way with the option on and off.
    for setup in ([ponder_on], []):
        name = "ponder " + ("on" if setup else "off")

        # Ponder miss: "stop" ends the ponder search, which answers then
        # only; "do" cannot wait for it.
        g = Game(*setup, "position startpos moves e2e4", "go ponder wtime 5000 btime 5000")
        g.expect(f"{name}, stop: searching", lambda l: l.startswith("info depth 1 "))
        g.send("do")
        g.expect(f"{name}, stop: do refuses", lambda l: l == do_refused)
        check_eq(f"{name}, stop: no bestmove yet", bestmoves(g.sync(f"{name}, stop")), [])
        g.send("stop")
        line = g.expect(f"{name}, stop: bestmove", lambda l: l.startswith("bestmove"))
        if line:
            check(f"{name}, stop: legal", line.split()[1] in legal_moves("position startpos moves e2e4"), line)
        g.finish_game(f"{name}, stop")

        # Ponder hit on a running search: its clock is armed and it answers
        # by itself, without "stop".
        g = Game(*setup, "position startpos", "go ponder wtime 5000 btime 5000")
        g.expect(f"{name}, ponderhit: searching", lambda l: l.startswith("info depth 1 "))
        g.send("ponderhit")
        line = g.expect(f"{name}, ponderhit: bestmove by the clock", lambda l: l.startswith("bestmove"))
        if line:
            check(f"{name}, ponderhit: legal", line.split()[1] in START_MOVES, line)
        # The clock state was cleared: a new clock search runs normally, and
        # a late "ponderhit" finds no ponder search to act on.
        g.send("go wtime 15")
        g.expect(f"{name}, after ponderhit: depth 3", lambda l: l.startswith("info depth 3 "))
        g.expect(f"{name}, after ponderhit: bestmove", lambda l: l.startswith("bestmove"))
        g.send("ponderhit")
        g.sync(f"{name}, ponderhit")
        check_eq(f"{name}, ponderhit: bestmoves", len(bestmoves(g.lines)), 2)
        g.finish_game(f"{name}, ponderhit")

        # A ponder search without a clock has no budget: "ponderhit" answers
        # at once, long before the time that "movetime" names.
        g = Game(*setup, "position startpos", "go ponder movetime 100000000")
        g.expect(f"{name}, no clock: searching", lambda l: l.startswith("info depth 1 "))
        g.send("ponderhit")
        line = g.expect(f"{name}, no clock: bestmove at ponderhit", lambda l: l.startswith("bestmove"))
        if line:
            check(f"{name}, no clock: legal", line.split()[1] in START_MOVES, line)
        g.finish_game(f"{name}, no clock")

        # A ponder search that has finished its iterations (a mate in one)
        # holds its answer until "ponderhit" releases it.
        g = Game(*setup, f"position fen {MATE_IN_ONE_FEN}", "go ponder wtime 5000 btime 5000")
        g.expect(f"{name}, finished: mate found", lambda l: l.startswith("info depth 1 score cp 10000"))
        check_eq(f"{name}, finished: holds its answer", bestmoves(g.sync(f"{name}, finished")), [])
        g.send("ponderhit")
        g.expect(f"{name}, finished: released", lambda l: l.startswith("bestmove a1a8"))
        g.send("go wtime 15")
        g.expect(f"{name}, after release: mate again", lambda l: l.startswith("bestmove a1a8"))
        g.sync(f"{name}, finished")
        check_eq(f"{name}, finished: bestmoves", len(bestmoves(g.lines)), 2)
        g.finish_game(f"{name}, finished")

    # Ponder hit with a single legal move: the search is stopped at once.
    g = Game(ponder_on, f"position fen {ONE_MOVE_FEN}", "go ponder wtime 5000 btime 5000")
    g.expect("one move ponder: searching", lambda l: l.startswith("info depth 1 "))
    g.send("ponderhit")
    g.expect("one move ponderhit: bestmove", lambda l: l.startswith("bestmove a1b2"))
    g.finish_game("one move ponderhit")

    # With the option on as off, "ponderhit" acts only on a ponder search:
    # with nothing pondered (nothing run, a finished "go depth 3", a ponder
    # search already answered by "stop") it prints nothing and starts nothing.
    g = Game(ponder_on, "position startpos")
    g.sync("ponder on")
    for name, before in (
        ("idle", []),
        ("after go depth 3", ["go depth 3"]),
        ("after go ponder and stop", ["go ponder wtime 5000 btime 5000", "stop"]),
    ):
        for line in before:
            g.send(line)
        if before:
            g.expect(f"ponderhit {name}: the go answers", lambda l: l.startswith("bestmove"))
        begin = g.mark
        g.send("ponderhit")
        g.send("ponderhit")
        g.sync(f"ponderhit {name}")
        check_eq(f"ponderhit {name}: nothing printed", g.lines[begin : g.mark - 1], [])
    check_eq("ponderhit with nothing pondered: one bestmove per go", len(bestmoves(g.lines)), 2)
    g.finish_game("ponderhit with nothing pondered")


def book():
    out, code = run_body(
        ["setoption name OwnBook value true", "position startpos", "go wtime 100000 btime 100000", "isready"]
    )
    lines = out.splitlines()
    check_eq("book: no search output", [l for l in lines if l.startswith("info")], [])
    m = re.fullmatch(r"bestmove (\S+) ponder (\S+)", lines[0]) if lines else None
    check("book: bestmove with ponder", m is not None, out)
    if m:
        check("book: a book move", m.group(1) in BOOK_REPLIES, out)
        check("book: a book reply", m.group(2) in BOOK_REPLIES.get(m.group(1), set()), out)

    # The book line ending in a single candidate, with no reply known.
    out, _ = run_body(
        ["setoption name OwnBook value true", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", "go", "isready"]
    )
    check_eq("book: single candidate, no reply", out, "bestmove a7a6\nreadyok\n")

    # The position after a book answer is intact: the same report as on a
    # fresh start position.
    fresh, _ = run_body(["position startpos", "eval", "moves"])
    after, _ = run_body(["setoption name OwnBook value true", "position startpos", "go depth 5", "eval", "moves"])
    check_eq("book: position unchanged after the answer", after.split("\n", 1)[1] if "\n" in after else after, fresh)

    # Not for "go infinite" or "go ponder", and not past move 10.
    for go in ("go infinite", "go ponder wtime 100000 btime 100000"):
        g = Game("setoption name OwnBook value true", "setoption name Ponder value true", "position startpos", go)
        g.expect(f"book, {go}: searches", lambda l: l.startswith("info depth 1 "))
        g.send("stop")
        g.expect(f"book, {go}: bestmove", lambda l: l.startswith("bestmove"))
        g.finish_game(f"book, {go}")
    dance = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 3)
    out, _ = run_body(["setoption name OwnBook value true", f"position startpos moves {dance}", "go depth 2", "do"])
    check_eq("book: past move 10 the engine searches", info_depths(out.splitlines()), [1, 2])


def main():
    answers_without_clock()
    book()
    clock_searches()
    infinite_and_restarts()
    pondering()
    finish()


main()
