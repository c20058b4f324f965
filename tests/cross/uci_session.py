"""A fixed UCI session played on a cross-built engine (through its emulator)
and on the native build; the two outputs must be the same bytes once the
start-up lines, the nps fields, perft's time and the suites' time lines are
taken out. Nothing else is normalised.

    python3 uci_session.py --native ENGINE [--crlf] [--reference FILE] -- COMMAND [ARGUMENT...]

With --crlf the cross engine is also run with CRLF line ends (an interface on
Windows sends those); each run is compared with the native output on its own.
With --reference the native output is read from FILE when it exists, and
written there when it does not, so that several engines can be held against
one native run. Exit status 0 only when every run matches."""
import argparse
import difflib
import os
import re
import sys

from engine import Session, failed
from positions import CARNAGE_FEN, KIWI_FEN


# The session, one command a line. A Ctrl-Z byte is an ordinary (unknown)
# command: a stream that took it for the end of the input would lose the rest.
# "bench" comes first, while the table and the killers are fresh, so its
# node counts are the engine's fingerprint as a new process prints it.
SESSION = [
    "\x1a",
    "bench",
    "d",
    f"position fen {KIWI_FEN}",
    "perft 4",
    f"position fen {CARNAGE_FEN}",
    "perft 4",
    "eval",
    "moves",
    "position startpos",
    "go depth 8",
    f"position fen {KIWI_FEN}",
    "go depth 7",
    "tt status",
    "info",
    # Padding after the last word is no argument: a space and a tab (with
    # the CR of a CRLF run, space, tab and CR), and a space alone (space and
    # CR in the CRLF run).
    "position startpos moves e2e4 \t",
    "d",
    "position startpos moves e2e4 e7e5 ",
    "d",
]
SESSION_TIMEOUT_S = 1200
# The last "d" of the session, and what follows it.
AFTER_E5 = b"fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0\nreadyok\n"

VERSION_LINE = b"Talvik chess engine by "
NPS_FIELD = re.compile(rb" nps \d+")
PERFT_TIME = re.compile(rb"^(total = \d+) \(time = \d+\.\d{3}s mps = \d+\)$")
SUITE_TIME = re.compile(rb"time \d+\.\d{3}s")


class SessionError(Exception):
    pass


def play(command, line_end):
    """Runs the session; returns standard output as bytes. The next command
    goes out only after the answer to the previous one is in: "bestmove" for
    "go", the "readyok" of an "isready" sent behind every other command."""
    try:
        session = Session(command=command, line_end=line_end)
    except OSError as e:
        raise SessionError(f"cannot start {command}: {e}")
    try:
        for text in SESSION:
            session.send(text)
            if text.startswith("go "):
                session.expect(f"{text}: bestmove", lambda l: l.startswith("bestmove "), SESSION_TIMEOUT_S)
            else:
                session.sync(repr(text), SESSION_TIMEOUT_S)
            if failed():
                session.proc.kill()
                break
        else:
            session.send("quit")
    except OSError:
        session.proc.kill()
    status = session.close(SESSION_TIMEOUT_S)
    out = bytes(session.output)
    if failed() or status is None or status < 0:
        raise SessionError(f"the engine stopped answering; output so far ends with:\n{out[-2000:].decode('latin-1')}")
    if status != 0:
        raise SessionError(f"exit status {status}")
    if session.stderr:
        raise SessionError(f"wrote on standard error:\n{session.stderr[:2000]}")
    return out


def normalised(raw):
    lines = raw.split(b"\n")
    starts = [i for i, line in enumerate(lines) if line.startswith(VERSION_LINE)]
    if not starts:
        raise SessionError("no start-up lines")
    kept = []
    for line in lines[starts[0] + 1 :]:
        if SUITE_TIME.fullmatch(line):
            continue
        if line.startswith(b"info "):
            line = NPS_FIELD.sub(b"", line)
        line = PERFT_TIME.sub(rb"\1", line)
        kept.append(line)
    return b"\n".join(kept)


def bench_figures(text):
    """(report lines, node sum) of the bench part: the engine's fingerprint."""
    bench = next((answer for answer in text.split(b"readyok\n") if b"SEARCH TESTS" in answer), b"")
    nodes = [int(m) for m in re.findall(rb"^info depth \d+ score .* nodes (\d+)", bench, re.M)]
    return len(nodes), sum(nodes)


def compare(name, native, cross):
    if cross == native:
        lines, total = bench_figures(cross)
        print(f"{name}: identical ({len(cross)} bytes; bench {lines} report lines, {total} nodes)")
        return True
    diff = difflib.unified_diff(
        native.decode("latin-1").split("\n"), cross.decode("latin-1").split("\n"), "native", name, lineterm="", n=2
    )
    print(f"{name}: differs from the native output:")
    for i, line in enumerate(diff):
        if i == 60:
            print("...")
            break
        print(line)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--reference")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no engine command")

    try:
        if args.reference and os.path.exists(args.reference):
            with open(args.reference, "rb") as f:
                native = f.read()
        else:
            native = normalised(play([args.native], b"\n"))
            if args.reference:
                with open(args.reference, "wb") as f:
                    f.write(native)
        lines, _ = bench_figures(native)
        if lines == 0 or b"total = 4085603\n" not in native:
            raise SessionError("the native session did not run through (no bench lines or no kiwi perft 4 total)")
        if not native.endswith(AFTER_E5):
            raise SessionError("the native session did not end in the position after 1.e4 e5")
        ok = compare("LF session", native, normalised(play(command, b"\n")))
        if args.crlf:
            ok = compare("CRLF session", native, normalised(play(command, b"\r\n"))) and ok
    except SessionError as e:
        print(f"session failed: {e}")
        return 1
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
