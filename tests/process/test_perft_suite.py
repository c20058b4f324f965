"""The built-in perft suite ("test p") passes all its checks.

The whole suite takes minutes under the sanitizers; there the output of the
first position is checked as it arrives and the run is cut short (the
shortened suite lists run through test_perft in the unit tests)."""
import re

from engine import SANITIZED, Session, check, check_eq, finish, run_body

DEPTH_LINE = re.compile(r"  \((\d+)\) (\d+) / (\d+) (ok|fail!)$")
TIME_LINE = re.compile(r"-> time = \d+\.\d{3}s$")


def check_whole_suite():
    out, code = run_body(["test p"], timeout=1800)
    check_eq("exit status", code, 0)
    lines = out.splitlines()
    check_eq("first line", lines[0] if lines else "", "running perft suite 1 ...")
    check("verdict", out.endswith("all test ok 183/183 \n"), out[-400:])
    check("total time line", len(lines) >= 2 and re.fullmatch(r"-> total time = \d+\.\d{3}s", lines[-2]), lines[-2:])

    positions = [l for l in lines if l.startswith("perft '")]
    check_eq("positions", len(positions), 32)
    check_eq(
        "startpos header",
        positions[14] if len(positions) > 14 else "",
        "perft 'startpos' rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ",
    )
    depths = [DEPTH_LINE.match(l) for l in lines if l.startswith("  (")]
    check_eq("depth lines", len(depths), 183)
    for m in depths:
        check(
            "depth line shape",
            m is not None and m.group(4) == "ok" and m.group(2) == m.group(3),
            m.group(0) if m else "unparsed line",
        )
    check_eq("time lines", sum(1 for l in lines if TIME_LINE.match(l)), 32)


def check_first_position():
    s = Session()
    s.send("test p")
    last = s.wait_for(lambda l: l.startswith("  (5) "), timeout=300)
    s.proc.kill()
    s.close()
    check_eq("depth 5 of king and knights", last, "  (5) 172980 / 172980 ok")
    body = s.lines[s.lines.index("running perft suite 1 ...") :] if "running perft suite 1 ..." in s.lines else []
    check_eq(
        "suite start",
        body[:6],
        [
            "running perft suite 1 ...",
            "perft 'king and knights' 8/8/8/8/8/8/8/KNknNnNn w - - ",
            "  (1) 11 / 11 ok",
            "  (2) 97 / 97 ok",
            "  (3) 1223 / 1223 ok",
            "  (4) 12956 / 12956 ok",
        ],
    )


if SANITIZED:
    check_first_position()
else:
    check_whole_suite()
finish()
