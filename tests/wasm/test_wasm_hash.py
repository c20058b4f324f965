"""Hash sizes that a 32-bit address space cannot hold, on the WebAssembly
engine: each is refused with the allocation-failure line, the table in use
stays (its entries and its size in "tt status", and the next search's node
counts, which lean on what it holds), and the engine goes on. Outside the
refusal lines the session's output is the native engine's for the same
session without those options.

    python3 test_wasm_hash.py NATIVE_ENGINE WEB_ENGINE"""
import re
import sys

import engine
from engine import check, check_eq, finish

# 4096 MiB is 2^32 bytes, which wraps to 0 in a 32-bit size_t, 4097 to 1 MiB
# and 32766 (the option's maximum) to 4094 MiB; 2048 and 3000 fit in size_t
# but not in the engine's memory, whose allocation fails.
REFUSED_MIB = [4096, 4097, 32766, 2048, 3000]
# After the refusals a table that fits is still allocated.
ACCEPTED_MIB = 16
NPS_FIELD = re.compile(r" nps \d+")


def refusal(mib):
    return f"info string hash size {mib} MiB could not be allocated"


def play(path, refuse):
    """The session's output lines after the start-up lines, nps taken out.
    Without refuse the Hash options that cannot fit are left out of it."""
    engine.ENGINE = path
    s = engine.Session()

    def ask(line, answer):
        s.send(line)
        s.expect(f"{line!r} answered", lambda l: l.startswith(answer))

    def search():
        ask("go depth 7", "bestmove ")
        ask("tt status", "average age")

    ask("isready", "readyok")
    start = s.mark
    s.send("position startpos moves d2d4")
    search()
    for mib in REFUSED_MIB:
        if refuse:
            s.send(f"setoption name Hash value {mib}")
        search()
    s.send(f"setoption name Hash value {ACCEPTED_MIB}")
    search()
    s.send("quit")
    check_eq(f"{path} exit status", s.close(), 0)
    return [NPS_FIELD.sub("", line) for line in s.lines[start:]]


def main():
    native_path, web_path = sys.argv[1], sys.argv[2]
    native = play(native_path, False)
    web = play(web_path, True)
    refusals = [line for line in web if line.startswith("info string hash size")]
    check_eq("the refusals", refusals, [refusal(mib) for mib in REFUSED_MIB])
    check_eq("everything else as native", [line for line in web if line not in refusals], native)
    sizes = [line for line in native if line.startswith("entries = ")]
    kept = len(REFUSED_MIB) + 1
    check(
        "tables",
        len(sizes) == kept + 1
        and all("/8388608 " in line for line in sizes[:kept])
        and f"/{ACCEPTED_MIB * 65536} " in sizes[-1],
        f"'tt status' lines {sizes}",
    )
    finish()


if __name__ == "__main__":
    main()
