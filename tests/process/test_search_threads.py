"""Searches on their own thread: stop, restarts, isready and quit while a
search runs, fixed-time searches. Runs under ThreadSanitizer too."""
# ctest labels: threads
import re
import time

from engine import SANITIZED, Session, bestmoves, check, check_eq, finish, run_body
from positions import MATE_IN_ONE_FEN, MIDDLE_GAME_FEN

WAIT = 120 if SANITIZED else 30
MIDDLE_GAME = "position fen " + MIDDLE_GAME_FEN
# Ra8 mates at once: the iterations end by themselves after the first one.
MATE_IN_ONE = "position fen " + MATE_IN_ONE_FEN


class Engine(Session):
    """A session that reads on from a mark, so each step sees only new lines."""

    wait = WAIT

    def since(self, start):
        return self.lines[start:]

    def quit(self, name, timeout=WAIT):
        self.send("quit")
        check_eq(name + ": exit status", self.close(timeout), 0)


def is_bestmove(line):
    return line.startswith("bestmove")


def depth_report(d):
    return lambda l: l.startswith(f"info depth {d} score ")


def fixed_time():
    e = Engine("position startpos", "go movetime 300")
    first = e.expect("movetime: bestmove", is_bestmove)
    check(
        "movetime: a move",
        first is not None and re.fullmatch(r"bestmove [a-h][1-8][a-h][1-8]( ponder \S+)?", first),
        str(first),
    )
    # The timer belongs to that search: nothing more comes, and the next
    # search runs to its own depth.
    e.send("go depth 3")
    e.expect("after movetime: depth 3", depth_report(3))
    e.expect("after movetime: bestmove", is_bestmove)
    check_eq("movetime: one bestmove per go", len(bestmoves(e.lines)), 2)

    # A time of 0 still completes the first iteration.
    e.send("go movetime 0")
    line = e.expect("movetime 0: bestmove", is_bestmove)
    check("movetime 0: a real move", line is not None and line != "bestmove (none)", str(line))
    e.quit("movetime")


def stop_and_restart():
    e = Engine(MIDDLE_GAME, "go infinite")
    e.expect("infinite: iteration 3", depth_report(3))
    check_eq("infinite: no bestmove before stop", bestmoves(e.sync("infinite")), [])
    e.send("stop")
    e.expect("infinite: bestmove after stop", is_bestmove)

    # "stop" straight after "go": the first iteration is complete all the same.
    start = e.mark
    e.send("go infinite")
    e.send("stop")
    e.expect("early stop: bestmove", is_bestmove)
    check("early stop: iteration 1 reported", any(depth_report(1)(l) for l in e.since(start)), "")

    # A "go" during a search: the running one answers, then the new one runs.
    start = e.mark
    e.send("go infinite")
    e.expect("restart: searching", depth_report(2))
    e.send("go depth 4")
    e.expect("restart: first bestmove", is_bestmove)
    e.expect("restart: depth 4", depth_report(4))
    e.expect("restart: second bestmove", is_bestmove)
    e.sync("restart")
    check_eq("restart: one bestmove per go, nothing after the second", len(bestmoves(e.since(start))), 2)

    # "stop" with nothing running leaves no stop behind for the next search.
    e.send("stop")
    check_eq("idle stop prints nothing", e.sync("idle stop"), [])
    e.send("go depth 3")
    e.expect("after idle stop: depth 3", depth_report(3))
    e.expect("after idle stop: bestmove", is_bestmove)
    e.quit("stop")


def isready_and_quit_during_search():
    e = Engine(MIDDLE_GAME, "go infinite")
    e.expect("busy: searching", depth_report(2))
    sent = time.monotonic()
    lines = e.sync("busy")
    check("isready answered while searching", time.monotonic() - sent < WAIT / 2, "")
    check_eq("isready: no bestmove", bestmoves(lines), [])
    # The search runs on after the answer: it reports again, and answers only on "quit".
    for _ in range(3):
        line = e.expect("isready: search still running", lambda l: l.startswith(("info depth ", "bestmove")))
        check("isready: no answer before quit", line is None or not line.startswith("bestmove"), str(line))
    # "quit" stops the search, which answers, and the process ends cleanly.
    e.send("quit")
    check_eq("quit during search: exit status", e.close(WAIT), 0)
    check_eq("quit during search: one bestmove", len(bestmoves(e.lines)), 1)

    # End of input during a search does the same.
    out, code = run_body([MIDDLE_GAME, "go infinite"])
    check_eq("end of input: exit status", code, 0)
    check_eq("end of input: one bestmove", len(bestmoves(out.splitlines())), 1)


def infinite_waits_for_stop():
    # The mate ends the iterations, but "go infinite" answers only when told.
    e = Engine(MATE_IN_ONE, "go infinite")
    e.expect("mate: first iteration", lambda l: l.startswith("info depth 1 score cp 10000 "))
    check_eq("mate: no bestmove yet", bestmoves(e.sync("mate")), [])
    time.sleep(0.3)
    lines = e.sync("mate later")
    check_eq("mate: still no bestmove", bestmoves(lines), [])
    check_eq("mate: no second iteration", [l for l in lines if l.startswith("info depth")], [])
    # "do" would wait for ever on this search: it refuses instead.
    e.send("do")
    e.expect("do refuses", lambda l: l == "info string do: search still running, send stop first")
    e.send("stop")
    check_eq("mate: bestmove after stop", e.expect("mate: bestmove", is_bestmove), "bestmove a1a8")
    e.quit("mate")

    # The same mate with a depth limit answers by itself.
    e = Engine(MATE_IN_ONE, "go depth 20")
    check_eq("mate depth 20: bestmove", e.expect("mate depth 20: bestmove", is_bestmove), "bestmove a1a8")
    e.quit("mate depth")


def ageing_pass_on_threads():
    # Hash 64 is large enough for the ageing pass to split over threads: run
    # by "tt clean" on the command thread, then before a ponder search and
    # before a clock search on the search thread.
    e = Engine("setoption name Hash value 64", "setoption name Ponder value true", MIDDLE_GAME, "go depth 5")
    e.expect("large table: bestmove", is_bestmove)
    e.send("tt clean")
    e.send("tt status")
    e.expect("large table: status after the pass", lambda l: l.startswith("average age = "))
    e.send("go ponder wtime 60000 btime 60000 winc 1000 binc 1000")
    e.send("stop")
    e.expect("ponder pass: bestmove after stop", is_bestmove)
    # "quit" right behind a clock search cuts its pass short; the process
    # still ends cleanly, with the search's answer.
    e.send("go wtime 60000 btime 60000")
    e.quit("quit during the pass")
    check_eq("quit during the pass: one bestmove per go", len(bestmoves(e.lines)), 3)


def main():
    fixed_time()
    stop_and_restart()
    isready_and_quit_during_search()
    infinite_waits_for_stop()
    ageing_pass_on_threads()
    finish()


main()
