"""Protocol misuse: commands at the wrong moment, with missing or extra
words, and input that is not text at all. The engine answers as usual,
refuses with its message and exit status 1 where the error is fatal, or
carries on; it never crashes, hangs, trips a sanitizer or leaves a thread
behind (every session ends with status 0 within a deadline). Runs under
ThreadSanitizer too, with the deadlines stretched.

  sent                                      what must come back
  ----------------------------------------  ------------------------------------------
  stop / ponderhit with nothing running     nothing; the next "go depth 3" has all
                                            three iterations (no stop flag left over)
  go depth 1, stop, go depth 3 (raced)      each "go depth 3" still has three iterations
  go ... while a search runs (a burst)      exactly one legal "bestmove" per "go", no
                                            time-manager complaint
  go during go infinite                     the first answers, then the second reports
  isready during a search                   "readyok" within 50 ms
  d/moves/eval/perft/info/tt during one     answered; the search runs on
  tt status|clear|clean|print|row during    "info string tt: search still running, send stop first"
  do during go infinite                     "info string do: search still running, send stop first"
  position during a search                  the search answers for its own position
  ucinewgame / setoption Hash during one    the search is stopped and answers; the next
                                            search runs normally on the new table
  ponderhit (Ponder on) during go infinite  nothing: only "stop" ends it, one bestmove
  quit / end of input during a search       exit status 0 within 1 s (timers too)
  fatal input during a search               the message, exit status 1, no report
  go infinite, lone king and rook           no "bestmove" before "stop", one after it
  go infinite that ends its iterations      (depth 128, a mated root) holds its answer
                                            until "stop"
  position startpos + 600 legal moves       the ring wraps; the position is intact and
                                            "go depth 4" gives one legal bestmove
  a 100,000-character line                  read whole: a "position" line that long sets
                                            the position it spells; garbage is ignored
  binary bytes, NUL, CR, tabs               ignored, or the command before them answered
  setoption with missing or extra words     "unknown option '%s'" where the grammar says so
  go depth / go movetime (no number), go    a depth-3 search and one legal bestmove
  wtime -50, wtime 0, overflowing clocks
  go movetime 0, movestogo 0                one legal bestmove, quickly
  do after go depth 0                       "invalid move\n", exit status 1
  do after the position was replaced        no out-of-range play: refused, or the
                                            position is left as it was
"""
# ctest labels: threads latency
import random
import re
import subprocess
import time

from engine import (
    SANITIZED,
    Session,
    bestmoves,
    check,
    check_eq,
    finish,
    info_depths,
    legal_moves,
    run,
    run_body,
    startup_lines,
)

# Sanitizer builds run several times slower: stretch every deadline, keep
# every check.
SCALE = 10 if SANITIZED else 1
WAIT = 30 * SCALE  # for lines that must come: only a hang guard
READY_S = 0.050 * SCALE  # "isready" during a search
EXIT_S = 1.0 * SCALE  # "quit" or end of input to process exit
QUICK_S = 2.0 * SCALE  # a "go" that needs no clock time

START = "position startpos"
KR = "position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1"
# Bare kings: iteration 128 comes within milliseconds.
KK = "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1"
# Black is mated: every iteration reports no move.
MATED = "position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"
SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]
REFUSE_TT = "info string tt: search still running, send stop first"
REFUSE_DO = "info string do: search still running, send stop first"


def check_bestmove(name, line, position):
    m = re.fullmatch(r"bestmove (\S+)( ponder \S+)?", line or "")
    check(f"{name}: bestmove line", m is not None, repr(line))
    if m:
        check(f"{name}: legal bestmove", m.group(1) in legal_moves(position), f"{line!r} in {position!r}")


def raw_body(data):
    """Runs the engine on raw bytes; the output without the start-up lines."""
    out, code = run([], raw=data)
    head = startup_lines()
    check("raw input: start-up lines first", out.startswith(head), out[:200])
    return out[len(head) :], code


def shuffle(count, tail=()):
    moves = (SHUFFLE * (count // 4 + 1))[:count] + list(tail)
    return f"{START} moves " + " ".join(moves)


class Engine(Session):
    """A running engine read line by line; expect() looks only at lines
    after the last line it matched."""

    wait = WAIT

    def search(self, name, go, timeout=WAIT):
        """Sends one "go" when no other answer is pending; returns its lines
        up to its bestmove, the seconds it took and the bestmove line."""
        first = len(self.lines)
        sent = time.monotonic()
        self.send(go)
        line = self.expect(f"{name}: bestmove", lambda l: l.startswith("bestmove"), timeout)
        return self.lines[first : self.mark], time.monotonic() - sent, line

    def ready_latency(self, name):
        sent = time.monotonic()
        self.send("isready")
        self.expect(f"{name}: readyok", lambda l: l == "readyok", max(READY_S, WAIT))
        return time.monotonic() - sent

    def end(self, name, how="quit", within=EXIT_S):
        """Ends the session by "quit" or by closing the input; status 0 in time."""
        sent = time.monotonic()
        try:
            if how == "quit":
                self.send("quit")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            code = self.proc.wait(max(within, WAIT))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = None
        took = time.monotonic() - sent
        self._pump()
        err = self.proc.stderr.read().decode(errors="replace")
        check(f"{name}: no sanitizer report", "Sanitizer" not in err and "runtime error" not in err, err)
        check_eq(f"{name}: exit status", code, 0)
        check(f"{name}: exits within {within:.1f} s", took <= within, f"took {took:.3f} s")
        return code


def idle_stop_and_ponderhit():
    # Nothing runs: nothing printed, and no stop flag is left for the next
    # search, which would otherwise end after its first iteration.
    out, code = run_body(["stop", "ponderhit", "stop", "isready", "go depth 3", "do", "isready"])
    lines = out.splitlines()
    check_eq("idle stop: nothing before readyok", lines[:1], ["readyok"])
    check_eq("idle stop: next search has all iterations", info_depths(lines), [1, 2, 3])
    check_eq("idle stop: one bestmove", len(bestmoves(lines)), 1)
    for line in bestmoves(lines):
        check_bestmove("idle stop", line, START)
    check_eq("idle stop: last line", lines[-1:], ["readyok"])
    check_eq("idle stop: exit status", code, 0)

    # "stop" racing the end of a short search: it must not reach the next.
    g = Engine(START)
    for round_ in range(8):
        for line in ("go depth 1", "stop", "go depth 3"):
            g.send(line)
        g.expect(f"race {round_}: go depth 1 answers", lambda l: l.startswith("bestmove"))
        first = g.mark
        line = g.expect(f"race {round_}: go depth 3 answers", lambda l: l.startswith("bestmove"))
        check_eq(f"race {round_}: depths of the search after the stop", info_depths(g.lines[first : g.mark]), [1, 2, 3])
        check_bestmove(f"race {round_}", line, START)
    lines = g.sync("race")
    check_eq("race: one bestmove per go", len(bestmoves(lines)), 16)
    g.end("race")


def go_burst():
    # Every kind of "go" sent at once while searches run: each stops the one
    # before it, so each gets exactly one answer.
    gos = [
        "go depth 30",
        "go wtime 100000 btime 100000",
        "go movetime 100000",
        "go infinite",
        "go",
        "go wtime 50000 btime 50000 winc 100 binc 100",
        "go depth 2",
    ]
    g = Engine(START)
    for go in gos:
        g.send(go)
    for i in range(len(gos)):
        g.expect(f"burst: bestmove {i + 1}", lambda l: l.startswith("bestmove"))
    lines = g.sync("burst")
    answers = bestmoves(lines)
    check_eq("burst: one bestmove per go", len(answers), len(gos))
    for line in answers:
        check_bestmove("burst", line, START)
    check("burst: no time-manager complaint", not any("BUG" in l for l in lines), "\n".join(lines))
    g.end("burst")


def during_a_search():
    g = Engine(START, "go infinite")
    g.expect("infinite: running", lambda l: l.startswith("info depth 1 "))

    for i in range(5):
        took = g.ready_latency(f"isready {i}")
        check(
            f"isready {i} during a search: answered within {READY_S * 1000:.0f} ms",
            took <= READY_S,
            f"took {took * 1000:.1f} ms",
        )

    # Commands that read only the position or counters answer; the table
    # words refuse; "do" refuses to wait for an unbounded search.
    for line in (
        "d",
        "moves",
        "eval",
        "eval e2e4",
        "perft 2",
        "info",
        "tt",
        "ponderhit",
        "tt status",
        "tt clear",
        "tt clean",
        "tt print 3",
        "tt row",
        "do",
    ):
        g.send(line)
    lines = g.sync("readers")
    check(
        "d during a search",
        any(l.startswith("fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w") for l in lines),
        "\n".join(lines),
    )
    check(
        "moves during a search",
        sum(1 for l in lines if re.match(r"[a-h][1-8][a-h][1-8] [pn] \[value", l)) == 20,
        "\n".join(lines),
    )
    check("perft during a search", any(re.match(r"total = 400\b", l) for l in lines), "\n".join(lines))
    check("info during a search", any(re.fullmatch(r"info nodes \d+", l) for l in lines), "\n".join(lines))
    check("tt alone during a search", any(l.startswith("ttkey = ") for l in lines), "\n".join(lines))
    check_eq("tt words during a search: refused", [l for l in lines if l == REFUSE_TT], [REFUSE_TT] * 5)
    check_eq("do during go infinite: refused", [l for l in lines if l == REFUSE_DO], [REFUSE_DO])
    check(
        "tt words during a search: no table printed",
        not any(l.startswith("entries = ") for l in lines),
        "\n".join(lines),
    )
    check_eq("readers: the search still runs", bestmoves(lines), [])

    # A new position does not reach the search, which has its own copy.
    g.send(KR)
    g.send("stop")
    line = g.expect("stop: bestmove", lambda l: l.startswith("bestmove"))
    check_bestmove("search after position change", line, START)
    lines = g.sync("after stop")
    check_eq("after stop: one bestmove", len(bestmoves(lines)), 1)
    g.send("tt status")
    lines = g.sync("tt status when idle")
    check("tt status when idle prints the table", any(l.startswith("entries = ") for l in lines), "\n".join(lines))

    # "go" during "go infinite": the first answers before the second reports.
    g.send(START)
    g.send("go infinite")
    g.expect("second infinite: running", lambda l: l.startswith("info depth 1 "))
    first = len(g.lines)
    g.search("go during infinite", "go depth 3")
    g.expect("go during infinite: second bestmove", lambda l: l.startswith("bestmove"))
    tail = g.lines[first : g.mark]
    answers = [i for i, l in enumerate(tail) if l.startswith("bestmove")]
    check_eq("go during infinite: two answers", len(answers), 2)
    if len(answers) == 2:
        check_eq(
            "go during infinite: the second search's depths come after the first answer",
            info_depths(tail[answers[0] + 1 : answers[1]]),
            [1, 2, 3],
        )
        check_eq(
            "go during infinite: nothing of the second before the first answer",
            [l for l in tail[: answers[0]] if l.startswith("info depth 1 ")],
            [],
        )
        for i in answers:
            check_bestmove("go during infinite", tail[i], START)
    g.sync("go during infinite")

    # ucinewgame and a new Hash stop the search first; the next search runs.
    for line, name in (("ucinewgame", "ucinewgame"), ("setoption name Hash value 1", "Hash")):
        g.send("go infinite")
        g.expect(f"{name}: running", lambda l: l.startswith("info depth 1 "))
        g.send(line)
        answer = g.expect(f"{name} during a search: the search answers", lambda l: l.startswith("bestmove"))
        check_bestmove(f"{name} during a search", answer, START)
        lines, _, answer = g.search(f"{name}: next search", "go depth 3")
        check_eq(f"{name}: next search has all iterations", info_depths(lines), [1, 2, 3])
        check_bestmove(f"{name}: next search", answer, START)
    g.send("tt status")
    lines = g.sync("hash 1")
    check("Hash 1 took effect", any(re.match(r"entries = \d+/65536 ", l) for l in lines), "\n".join(lines))
    check_eq("during a search: one bestmove per go in all", len(bestmoves(g.lines)), 1 + 2 + 2 * 2)
    g.end("during a search")

    # Ponder on, but "go infinite" is no ponder search: "ponderhit" leaves
    # it running, and only "stop" ends it, with one answer.
    g = Engine("setoption name Ponder value true", START, "go infinite")
    g.expect("ponderhit on infinite: running", lambda l: l.startswith("info depth 1 "))
    g.send("ponderhit")
    since = g.sync("ponderhit on infinite")
    check_eq("ponderhit on infinite: no answer", bestmoves(since), [])
    # Still searching: another iteration reports after the "ponderhit".
    deepest = max(info_depths(since) or [1])
    g.expect("ponderhit on infinite: searches on", lambda l: l.startswith(f"info depth {deepest + 1} "))
    g.send("stop")
    line = g.expect("ponderhit on infinite: bestmove", lambda l: l.startswith("bestmove"))
    check_bestmove("ponderhit on infinite", line, START)
    lines, _, line = g.search("after ponderhit", "go depth 3")
    check_eq("after ponderhit: next search has all iterations", info_depths(lines), [1, 2, 3])
    g.sync("ponderhit on infinite")
    check_eq("ponderhit on infinite: bestmoves", len(bestmoves(g.lines)), 2)
    g.end("ponderhit on infinite")


def holding_searches():
    # King and rook: no "bestmove" before "stop", exactly one after it.
    g = Engine(KR, "go infinite")
    g.expect("KR: running", lambda l: l.startswith("info depth 1 "))
    time.sleep(0.3 * SCALE)
    check_eq("KR: no bestmove before stop", bestmoves(g.sync("KR")), [])
    g.send("stop")
    line = g.expect("KR: bestmove after stop", lambda l: l.startswith("bestmove"))
    check_bestmove("KR", line, KR)
    check_eq("KR: exactly one bestmove", len(bestmoves(g.sync("KR after stop"))), 1)

    # Bare kings end their iterations at depth 128 at once; the search holds
    # its answer, stays a running search for every command, and answers
    # once when told.
    g.send(KK)
    g.send("go infinite")
    g.expect("KK: depth 128", lambda l: l.startswith("info depth 128 "))
    time.sleep(0.1 * SCALE)
    for i in range(3):
        took = g.ready_latency(f"KK isready {i}")
        check(f"KK isready {i}: answered within {READY_S * 1000:.0f} ms", took <= READY_S, f"{took * 1000:.1f} ms")
    g.send("tt status")
    g.send("do")
    lines = g.sync("KK holding")
    check_eq("KK: no bestmove before stop", bestmoves(lines), [])
    check_eq("KK: tt refused", [l for l in lines if l == REFUSE_TT], [REFUSE_TT])
    check_eq("KK: do refused", [l for l in lines if l == REFUSE_DO], [REFUSE_DO])
    g.send("stop")
    line = g.expect("KK: bestmove after stop", lambda l: l.startswith("bestmove"))
    check_bestmove("KK", line, KK)

    # A held search is stopped by the next go, ucinewgame or Hash, and answers once.
    for line, name in (("go depth 2", "go"), ("ucinewgame", "ucinewgame"), ("setoption name Hash value 2", "Hash")):
        g.send("go infinite")
        g.expect(f"KK {name}: depth 128", lambda l: l.startswith("info depth 128 "))
        g.send(line)
        answer = g.expect(f"KK {name}: the held search answers", lambda l: l.startswith("bestmove"))
        check_bestmove(f"KK {name}", answer, KK)
        if name == "go":
            answer = g.expect("KK go depth 2: its own answer", lambda l: l.startswith("bestmove"))
            check_bestmove("KK go depth 2", answer, KK)

    # A mated root: every iteration ends at once with no move; "bestmove
    # (none)" only after "stop".
    g.sync("KK")
    g.send(MATED)
    g.send("go infinite")
    g.expect("mated: depth 128", lambda l: l.startswith("info depth 128 "))
    check_eq("mated: no bestmove before stop", bestmoves(g.sync("mated")), [])
    g.send("stop")
    g.expect("mated: bestmove (none) after stop", lambda l: l == "bestmove (none)")
    g.sync("holding")
    check_eq("holding: one bestmove per go in all", len(bestmoves(g.lines)), 1 + 1 + 4 + 1)
    g.end("holding")


def endings():
    # "quit" or the end of input while a search runs, a held search or a
    # timer pending: status 0 at once, no thread left behind.
    cases = [
        ([START, "go infinite"], "info depth 1 "),
        ([KK, "go infinite"], "info depth 128 "),
        ([START, "go depth 60"], "info depth 1 "),
        ([START, "go movetime 100000"], "info depth 1 "),
        ([START, "go wtime 100000 btime 100000"], "info depth 1 "),
    ]
    for setup, running in cases:
        for how in ("quit", "eof"):
            name = f"{how} during {setup[-1]!r} in {setup[0]!r}"
            g = Engine(*setup)
            g.expect(f"{name}: running", lambda l, r=running: l.startswith(r))
            g.end(name, how)

    # A finished timed search leaves its timer pending: gone at once too.
    g = Engine(START, "go movetime 100000")
    g.expect("pending timer: running", lambda l: l.startswith("info depth 1 "))
    g.send("stop")
    g.expect("pending timer: bestmove", lambda l: l.startswith("bestmove"))
    g.end("eof with a timer pending", "eof")


def fatal_during_a_search():
    # A fatal input error while a search runs: the message, status 1 and no
    # sanitizer report from the threads cut off.
    cases = [
        ("position startpos moves e2e5", "illegal move e2e5\n"),
        ("position fen 8/8/8/8 w", "FEN was not comprised of at least 4 parts\n"),
        ("setoption name Hash value 0", "hash size was too small 0 vs min 1\n"),
        ("setoption name Contempt value 300", "contempt was too big 300 vs max 250\n"),
    ]
    for line, message in cases:
        g = Engine(START, "go infinite")
        g.expect(f"fatal {line!r}: running", lambda l: l.startswith("info depth 1 "))
        g.send(line)
        try:
            code = g.proc.wait(EXIT_S + WAIT)
        except subprocess.TimeoutExpired:
            g.proc.kill()
            code = None
        g._pump()
        out = "\n".join(g.lines) + "\n" + g.buffer.decode(errors="replace")
        err = g.proc.stderr.read().decode(errors="replace")
        check(f"fatal {line!r} during a search: message", message in out, out[-400:])
        check_eq(f"fatal {line!r} during a search: exit status", code, 1)
        check(f"fatal {line!r}: no sanitizer report", "Sanitizer" not in err and "runtime error" not in err, err)


def long_positions():
    # 600 legal moves: the history ring wraps twice; the board is intact,
    # and the search on it answers with a legal move.
    line600 = shuffle(600)
    check_eq("600 moves: listing", run_body([line600, "moves"])[0], run_body([START, "moves"])[0])
    out, code = run_body([line600, "go depth 4", "do", "isready"])
    lines = out.splitlines()
    check_eq("600 moves: depths", info_depths(lines), [1, 2, 3, 4])
    check_eq("600 moves: one bestmove", len(bestmoves(lines)), 1)
    for b in bestmoves(lines):
        check_bestmove("600 moves", b, START)
    check_eq("600 moves: exit status", code, 0)

    # An odd count leaves Black to move after g1f3.
    after_nf3 = f"{START} moves g1f3"
    line601 = shuffle(600, ["g1f3"])
    check_eq("601 moves: listing", run_body([line601, "moves"])[0], run_body([after_nf3, "moves"])[0])
    out, code = run_body([line601, "go depth 4", "do", "isready"])
    for b in bestmoves(out.splitlines()) or [None]:
        check_bestmove("601 moves", b, after_nf3)
    check_eq("601 moves: exit status", code, 0)

    # One "position" line of more than 100,000 characters is read whole: a
    # line cut into pieces would lose the moves past the first piece.
    long_line = shuffle(20000, ["g1f3"])
    check("long line: length", len(long_line) >= 100000, str(len(long_line)))
    out, code = run_body([long_line, "moves", "isready"])
    want, _ = run_body([after_nf3, "moves", "isready"])
    check_eq("long position line: listing", out, want)
    out, code = run_body([long_line, "go depth 3", "do", "isready"])
    for b in bestmoves(out.splitlines()) or [None]:
        check_bestmove("long position line", b, after_nf3)
    check_eq("long position line: exit status", code, 0)


def garbage():
    # (bytes sent, exact output). Trailing white space of a token goes,
    # leading white space stays; a line is text up to its first NUL.
    cases = [
        (b"isready\r\n", "readyok\n"),
        (b"isready \t\r\n", "readyok\n"),
        (b"isready\t\x0b\x0c\n", "readyok\n"),
        (b"\tisready\n\risready\n\x00isready\n", ""),
        (b"isready\x00 quit\nisready\n", "readyok\nreadyok\n"),
        (b"\n\n \n\r\n\t\n\x00\n\x0b\x0c\n" + b" " * 100000 + b"\nisready\n", "readyok\n"),
        (b"\xff\xfe\x80 \x01isready isready \x7f\n", "readyok\n"),
        (b"go\tdepth 2\nposition\tstartpos\nd\tx\nisready\n", "readyok\n"),
        (b"x" * 100000 + b"\nisready\n", "readyok\n"),
        (b"zq " * 33334 + b"isready\n", "readyok\n"),
        (b"quit\r\nisready\n", ""),
        (b"\xc3\xa9 \xe2\x82\xac stop\x00go\nisready\n", "readyok\n"),
    ]
    for i, (data, want) in enumerate(cases):
        out, code = raw_body(data)
        check_eq(f"garbage {i} {data[:40]!r}: output", out, want)
        check_eq(f"garbage {i}: exit status", code, 0)

    # Commands behind carriage returns still work as commands.
    data = b"position startpos moves e2e4\r\ngo depth 2\r\ndo\r\nisready\r\n"
    out, code = run([], raw=data)
    lines = out.splitlines()
    check_eq("CR lines: depths", info_depths(lines), [1, 2])
    for b in bestmoves(lines) or [None]:
        check_bestmove("CR lines", b, f"{START} moves e2e4")
    check_eq("CR lines: exit status", code, 0)

    # 64 KiB of random bytes, every byte value but lower-case letters (so no
    # command word can form), NULs, CRs, tabs and line ends among them.
    rnd = random.Random(20240611)
    blob = bytes(b - 32 if 97 <= b <= 122 else b for b in (rnd.randrange(256) for _ in range(65536)))
    for name, tail in (("random bytes", b"\nisready\n"), ("random bytes, no line end", b"")):
        out, code = raw_body(blob + tail)
        check_eq(f"{name}: output", out, "readyok\n" if tail else "")
        check_eq(f"{name}: exit status", code, 0)

    # The same bytes between searches: the engine carries on.
    out, code = run([], raw=b"go depth 2\n" + blob + b"\ngo depth 3\ndo\nisready\n")
    lines = out.splitlines()
    check("random bytes between searches: answers", len(bestmoves(lines)) == 2 and lines[-1] == "readyok", out[-400:])
    check_eq("random bytes between searches: exit status", code, 0)


def setoption_words():
    # (line, printed). Fewer than four words or no "name": nothing; four:
    # the option word decides; five: only "Move Overhead"; six or more:
    # unknown, named by the second word.
    cases = [
        ("setoption name", ""),
        ("setoption name Contempt value", ""),
        ("setoption Name Contempt value 10", ""),
        ("setoption  name   Hash  value   ", ""),
        ("setoption name Contempt value 10 extra", "unknown option 'Contempt'\n"),
        ("setoption name Ponder value true please", "unknown option 'Ponder'\n"),
        ("setoption name Move Overhead value", "unknown option 'Move'\n"),
        ("setoption name Move Overhead value 10 ms", "unknown option 'Move'\n"),
        ("setoption name Hash value 1 2 3 4 5", "unknown option 'Hash'\n"),
        ("setoption name \tHash value 1", "unknown option '\tHash'\n"),
        ("setoption name Hash\t value 1", ""),
        ("setoption name Contempt value 10\r", ""),
        ("setoption name OwnBook value", ""),
        ("setoption name value Hash 1", "unknown option 'value'\n"),
    ]
    lines = []
    for line, _ in cases:
        lines += [line, "isready"]
    out, code = run_body(lines + ["go depth 2", "do", "isready"])
    want = "".join(printed + "readyok\n" for _, printed in cases)
    check_eq("setoption words: output", out[: len(want)], want)
    rest = out[len(want) :].splitlines()
    check_eq("setoption words: the engine carries on", info_depths(rest), [1, 2])
    check_eq("setoption words: exit status", code, 0)


def odd_go_arguments():
    # Shapes without a usable clock go to the time manager: a depth-3
    # search. Times of 0 or less still complete the first iteration.
    cases = [
        (START, "go depth", [1, 2, 3]),
        (START, "go depth -1", [1, 2, 3]),
        (START, "go depth x7", [1, 2, 3]),
        (START, "go movetime", [1, 2, 3]),
        (START, "go movetime -5", [1, 2, 3]),
        (START, "go wtime -50 btime 1000", [1, 2, 3]),
        (START, "go wtime 0 btime 0", [1, 2, 3]),
        (START, "go winc 1000 wtime", [1, 2, 3]),
        # 32-bit clock arithmetic: time plus increment wraps below zero.
        (START, "go wtime 2147483647 winc 2147483647 btime 1 binc 1", [1, 2, 3]),
        (START, "go movetime 0", None),
        (START, "go time 0", None),
        (START, "go wtime 1000 btime 1000 movestogo 0", None),
        (START, "go wtime 1000 btime 1000 movestogo -3", None),
        (f"{START} moves e2e4", "go btime -50 wtime 1000", [1, 2, 3]),
        (f"{START} moves e2e4", "go wtime 0 btime 0", [1, 2, 3]),
        (f"{START} moves e2e4", "go movetime 0", None),
    ]
    g = Engine()
    for position, go, depths in cases:
        g.send(position)
        lines, took, line = g.search(go, go, max(QUICK_S, WAIT))
        check_bestmove(f"{position}: {go}", line, position)
        check(f"{go}: answered within {QUICK_S:.0f} s", took <= QUICK_S, f"took {took:.2f} s")
        found = info_depths(lines)
        if depths is None:
            check(f"{go}: first iteration completed", found[:1] == [1], str(found))
        else:
            check_eq(f"{position}: {go}: depths", found, depths)
    lines = g.sync("odd go")
    check_eq("odd go: one bestmove each", len(bestmoves(lines)), len(cases))
    check("odd go: no time-manager complaint", not any("BUG" in l for l in lines), "\n".join(lines))
    g.end("odd go")


def pending_move_misuse():
    # A search that found no move leaves 0 pending: "do" refuses it.
    out, code = run_body([START, "go depth 0", "do", "isready"])
    check_eq("do after go depth 0: output", out, "bestmove (none)\ninvalid move\n")
    check_eq("do after go depth 0: exit status", code, 1)

    # The pending move belongs to the position its search started from.
    # Played on a position set up since, it must not walk the tables with
    # an empty square: either refused, or the position stays as it was.
    kr_fen = "fen: 8/8/8/4k3/8/8/8/R3K3 w - - 0"
    out, code = run_body([START, "go depth 2", KR, "do", "d", "isready"])
    refused = code == 1 and "illegal move" in out
    kept = code == 0 and kr_fen in out.splitlines() and out.endswith("readyok\n")
    check(
        "do after the position was replaced: refused or position kept",
        refused or kept,
        f"exit status {code}, output:\n{out[-500:]}",
    )


def main():
    idle_stop_and_ponderhit()
    go_burst()
    during_a_search()
    holding_searches()
    endings()
    fatal_during_a_search()
    long_positions()
    garbage()
    setoption_words()
    odd_go_arguments()
    pending_move_misuse()
    finish()


main()
