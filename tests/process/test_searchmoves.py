"""go ... searchmoves: the root searches only the legal moves listed after
the word, the search is chosen by the words before it, and a restricted
root leaves no entry of its own in the table. Runs under ThreadSanitizer
too."""
# ctest labels: threads
import re

from engine import SANITIZED, Session, bestmoves, check, check_eq, finish, info_depths

WAIT = 120 if SANITIZED else 30
START = "position startpos"
REPORT = re.compile(r"info depth (\d+) score cp -?\d+ nodes \d+ nps \d+ pv (\S+)")


class Engine(Session):
    wait = WAIT

    def answer(self, go, name=None):
        """Sends go, waits for its bestmove; returns the lines since the last
        sync (the go's reports and its bestmove) and the answered move."""
        name = name or go
        self.send(go)
        self.expect(f"{name}: bestmove", lambda l: l.startswith("bestmove"))
        lines = [l for l in self.sync(name) if l.startswith(("info", "bestmove"))]
        answer = bestmoves(lines)
        return lines, answer[-1].split()[1] if answer else None

    def end(self, name):
        self.send("quit")
        check_eq(f"{name}: exit status", self.close(), 0)


def first_moves(lines):
    """The first move of every iteration's variation."""
    return [m.group(2) for m in (REPORT.match(l) for l in lines) if m]


def listed_moves_are_played():
    e = Engine(START)
    e.sync("start")
    _, free = e.answer("go depth 6")
    check("free choice is not a2a3", free not in (None, "a2a3"), str(free))
    lines, move = e.answer("go depth 6 searchmoves a2a3")
    check_eq("one listed move: played", move, "a2a3")
    check_eq("one listed move: every iteration", first_moves(lines), ["a2a3"] * 6)
    # The decision reads "depth 8" alone: a depth-8 search over the two.
    lines, move = e.answer("go depth 8 searchmoves a2a3 h2h3")
    check("two listed moves: one of them", move in ("a2a3", "h2h3"), str(move))
    check_eq("two listed moves: depth 8", info_depths(lines), list(range(1, 9)))
    check("two listed moves: every iteration", set(first_moves(lines)) <= {"a2a3", "h2h3"}, "\n".join(lines))
    # Words that are no legal move are skipped; a repeated move counts once.
    lines, move = e.answer("go depth 5 searchmoves e2e5 zz a2a3 A2A3 a2a3q a2a3 x")
    check_eq("illegal words skipped: played", move, "a2a3")
    check_eq("illegal words skipped: depth 5", info_depths(lines), [1, 2, 3, 4, 5])
    e.end("listed")


def no_legal_move_listed_searches_all():
    # The same lines (the speed aside) as without a list, in a fresh engine each.
    runs = []
    for go in ("go depth 7", "go depth 7 searchmoves", "go depth 7 searchmoves e2e5 zz e7e5 e1g1"):
        e = Engine(START)
        e.sync(go)
        lines, _ = e.answer(go)
        runs.append([re.sub(r" nps \d+", "", l) for l in lines])
        e.end(go)
    check_eq("empty list: as without a list", runs[1], runs[0])
    check_eq("no legal move listed: as without a list", runs[2], runs[0])
    check_eq("without a list: depth 7", info_depths(runs[0]), list(range(1, 8)))


def book_and_clock():
    e = Engine("setoption name OwnBook value true", START)
    e.sync("book")
    lines, move = e.answer("go depth 3 searchmoves h2h4")
    check_eq("book on, a list: searched", info_depths(lines), [1, 2, 3])
    check_eq("book on, a list: the listed move", move, "h2h4")
    lines, move = e.answer("go depth 3 searchmoves e2e5")
    check_eq("book on, no legal move listed: the book answers", info_depths(lines), [])
    check("book on, no legal move listed: a move", move is not None, "\n".join(lines))
    e.send("setoption name OwnBook value false")
    # One legal listed move under a clock: answered at once, as a position
    # with one legal move is; without a clock it is searched.
    lines, _ = e.answer("go wtime 60000 btime 60000 searchmoves zz g1f3 g1f3")
    check_eq("clock, one listed move: at once", lines, ["bestmove g1f3"])
    lines, move = e.answer("go depth 3 searchmoves g1f3")
    check_eq("depth, one listed move: searched", info_depths(lines), [1, 2, 3])
    check_eq("depth, one listed move: played", move, "g1f3")
    e.end("book and clock")


def root_key_lines(dump, key):
    return [l for l in dump if re.search(rf"hash: +{key}\]", l)]


def no_root_entry():
    # The table's own dumps: "tt row" around the root's slot and the whole
    # 1 MiB table hold no entry under the root's key after a restricted
    # search, and do after the same search without a list.
    e = Engine("setoption name Hash value 1", START + " moves e2e4")
    e.send("tt")
    key_line = e.expect("root key", lambda l: l.startswith("ttkey = "))
    key = key_line.split()[2] if key_line else "?"
    e.sync("key")
    _, move = e.answer("go depth 6 searchmoves a7a6 h7h6")
    check("restricted: a listed move", move in ("a7a6", "h7h6"), str(move))
    e.send("tt row")
    row = e.sync("tt row")
    check_eq("restricted: tt row shows nine slots", len([l for l in row if l.startswith("[")]), 9)
    check_eq("restricted: no root entry in tt row", root_key_lines(row, key), [])
    e.send("tt print")
    table = e.sync("tt print")
    check("restricted: the search stored entries", any(l.startswith("[ A") for l in table), str(len(table)))
    check_eq("restricted: no root entry in the table", root_key_lines(table, key), [])
    e.answer("go depth 6")
    e.send("tt row")
    row = e.sync("tt row after a full search")
    stored = root_key_lines(row, key)
    check_eq("full search: its root entry at the row's centre", len(stored), 1)
    check("full search: depth 6", bool(stored) and "| d:  6 |" in stored[0], str(stored))
    e.end("no root entry")


def pondering():
    e = Engine("setoption name Ponder value true", START)
    e.sync("ponder")
    e.send("go ponder wtime 60000 btime 60000 searchmoves a2a3 h2h3")
    e.expect("ponder, two listed: depth 4", lambda l: l.startswith("info depth 4 "))
    check_eq("ponder, two listed: no bestmove before ponderhit", bestmoves(e.sync("ponder two")), [])
    lines, move = e.answer("ponderhit", "ponder, two listed: ponderhit")
    check("ponder, two listed: one of them", move in ("a2a3", "h2h3"), str(move))
    check("ponder, two listed: every iteration", set(first_moves(lines)) <= {"a2a3", "h2h3"}, "\n".join(lines))
    # With a single listed move "ponderhit" stops at once: the clock would
    # allow hours, the deadline is seconds.
    e.send("go ponder wtime 100000000 btime 100000000 searchmoves g1f3")
    e.expect("ponder, one listed: depth 3", lambda l: l.startswith("info depth 3 "))
    check_eq("ponder, one listed: no bestmove before ponderhit", bestmoves(e.sync("ponder one")), [])
    lines, move = e.answer("ponderhit", "ponder, one listed: ponderhit")
    check_eq("ponder, one listed: played", move, "g1f3")
    check(
        "ponder, one listed: with the table's ponder move",
        re.fullmatch(r"bestmove g1f3 ponder \S+", bestmoves(lines)[-1]) is not None,
        str(lines[-1:]),
    )
    e.end("ponder")


def main():
    listed_moves_are_played()
    no_legal_move_listed_searches_all()
    book_and_clock()
    no_root_entry()
    pondering()
    finish()


main()
