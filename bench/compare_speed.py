"""Two engine commands side by side on one core: the speed of B against A.

    PYTHONPATH=tests/support python3 bench/compare_speed.py [--core N] [--pairs N] WORK ENGINE_A ENGINE_B

ENGINE_A and ENGINE_B are commands, split as a shell would: a build
("build/talvik"), an emulator in front of one ("wine build-windows/talvik.exe")
or the WebAssembly engine's node runner ("build-web/talvik-node").

WORK is "bench" (the engine's bench command, whose node sum the bench
fingerprint fixes) or a perft position of bench/perft_totals.txt by name and
depth ("startpos6", "kiwi5"). Each pair runs A and B once each on the same
work, pinned with taskset to the same core, the order alternating from pair
to pair. A run's speed is its nodes over its CPU time (user + system) less
the CPU time of a run that only starts and quits, so time spent waiting for
the core does not count. Every run must visit the work's nodes. Prints the
median speed of each engine and the median and range of the per-pair ratios
B/A."""
import argparse
import os
import re
import shlex
import statistics
import sys

from engine import timed_run

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FINGERPRINT = os.path.join(ROOT, "tests", "process", "bench_fingerprint.txt")
PERFT_TOTALS = os.path.join(ROOT, "bench", "perft_totals.txt")
RUN_TIMEOUT_S = 1800
REPORT_NODES = re.compile(r"^info depth \d+ .*\bnodes (\d+)", re.M)


def bench_nodes(out):
    return sum(int(n) for n in REPORT_NODES.findall(out))


def perft_total(out):
    m = re.search(r"total = (\d+)", out)
    return int(m.group(1)) if m else None


def works():
    """Work name -> (input lines, nodes, the nodes its output shows)."""
    with open(FINGERPRINT) as listed:
        nodes = sum(int(line.split()[-1]) for line in listed if " nodes " in line)
    table = {"bench": (["bench", "quit"], nodes, bench_nodes)}
    with open(PERFT_TOTALS) as totals:
        for line in totals:
            if line.strip() and not line.startswith("#"):
                name, depth, leaves, fen = line.split(maxsplit=3)
                table[name + depth] = (
                    [f"position fen {fen.strip()}", f"perft {depth}", "quit"],
                    int(leaves),
                    perft_total,
                )
    return table


def speed(core, command, work):
    lines, nodes, shown = work
    pinned = ["taskset", "-c", core, *command]
    out, code, seconds = timed_run(lines, command=pinned, timeout=RUN_TIMEOUT_S)
    if code != 0 or shown(out) != nodes:
        sys.exit(f"{shlex.join(command)}: exit status {code}, {shown(out)} nodes instead of {nodes}")
    _, _, start_only = timed_run(["quit"], command=pinned, timeout=RUN_TIMEOUT_S)
    return nodes / (seconds - start_only)


def main():
    table = works()
    parser = argparse.ArgumentParser()
    parser.add_argument("--core", default="0")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("work", choices=sorted(table))
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()
    work = table[args.work]
    a_command, b_command = shlex.split(args.a), shlex.split(args.b)
    speeds_a, speeds_b, ratios = [], [], []
    for i in range(args.pairs):
        if i % 2 == 0:
            a = speed(args.core, a_command, work)
            b = speed(args.core, b_command, work)
        else:
            b = speed(args.core, b_command, work)
            a = speed(args.core, a_command, work)
        speeds_a.append(a)
        speeds_b.append(b)
        ratios.append(b / a)
    print(
        f"{args.work}: {args.pairs} pairs on core {args.core}: "
        f"A {statistics.median(speeds_a) / 1e6:.3f} M/s ({args.a}), "
        f"B {statistics.median(speeds_b) / 1e6:.3f} M/s ({args.b}), "
        f"B/A median {statistics.median(ratios):.3f} (from {min(ratios):.3f} to {max(ratios):.3f})"
    )


if __name__ == "__main__":
    main()
