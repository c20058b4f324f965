"""How the WebAssembly engine ends, against the native engine. A fatal input
ends it as it ends the native one, within a deadline: its message is the
last line, whole, nothing after it is answered, and the exit status is 1;
during a search and a ponder search, and with none, inside the two commands
that hold the output lock for their whole answer (perft, eval). A reader
that closes standard output ends the node runner quietly, with status 0.

    python3 test_wasm_fatal.py NATIVE_ENGINE WEB_ENGINE"""
import sys
import time

from engine import Session, check, check_eq, finish

DEADLINE_S = 20

# Each input and its message.
FATAL = [
    ("position startpos moves zz", "illegal uci move: zz"),
    ("position fen blah", "FEN was not comprised of at least 4 parts"),
    ("do e2e5", "illegal move e2e5"),
    ("perft x", "'x' was not a digit"),
    ("eval z9z9", "illegal uci square: z9z9"),
    ("setoption name Contempt value 999", "contempt was too big 999 vs max 250"),
]
# What runs when the fatal input comes: the lines that start it.
RUNNING = {
    "go infinite": ["go infinite"],
    "go ponder": ["setoption name Ponder value true", "go ponder"],
    "no search": [],
}
CASES = [(running, line, message) for running in ("go infinite", "go ponder") for line, message in FATAL]
CASES += [("no search", line, message) for line, message in FATAL if line.split()[0] in ("perft", "eval")]


def wait_for_exit(s, timeout):
    """The engine's exit status once it has ended, None when it is still
    running at the deadline (it is killed then); the output is read meanwhile."""
    deadline = time.monotonic() + timeout
    while s.proc.poll() is None and time.monotonic() < deadline:
        s._wait_output(0.05)
    if s.proc.poll() is None:
        s.proc.kill()
    return s.close()


def fatal_end(path, running, line):
    """(the last line, the bytes after it, the exit status, readyok answered)
    of the engine given line while running runs."""
    s = Session(command=[path])
    s.sync(f"{path}: started")
    for start in RUNNING[running]:
        s.send(start)
    if RUNNING[running]:
        s.expect(f"{path}: {running} searches", lambda l: l.startswith("info depth"))
    mark = len(s.lines)
    # In one write: the engine may be gone before a second one.
    s.proc.stdin.write(f"{line}\nisready\n".encode())
    s.proc.stdin.flush()
    code = wait_for_exit(s, DEADLINE_S)
    check_eq(f"{path}: {running}, {line}: standard error", s.stderr, "")
    after = s.lines[mark:]
    return (after[-1] if after else None, bytes(s.buffer), code, "readyok" in after)


def test_fatal(native, web):
    for running, line, message in CASES:
        want = (message, b"", 1, False)
        check_eq(f"native: {running}, {line}", fatal_end(native, running, line), want)
        check_eq(f"web: {running}, {line}", fatal_end(web, running, line), want)


def test_closed_output(web):
    # As "talvik-node | head -1": the reader takes the first line and goes.
    for running in ("bench", "go infinite"):
        s = Session(running, command=[web])
        check(f"closed output during {running}: a first line", s.wait_for(lambda l: True, DEADLINE_S) is not None)
        s.proc.stdout.close()
        started = time.monotonic()
        while s.proc.poll() is None and time.monotonic() - started < DEADLINE_S:
            time.sleep(0.05)
        if s.proc.poll() is None:
            s.proc.kill()
        s.proc.stdin.close()
        check_eq(f"closed output during {running}: exit status", s.proc.wait(), 0)
        check_eq(f"closed output during {running}: standard error", s.proc.stderr.read().decode(errors="replace"), "")


def main():
    native, web = sys.argv[1], sys.argv[2]
    test_fatal(native, web)
    test_closed_output(web)
    finish()


if __name__ == "__main__":
    main()
