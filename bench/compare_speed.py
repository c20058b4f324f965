"""Two engines side by side on one core: the speed of B against A.

    python3 bench/compare_speed.py [--core N] [--pairs N] WORK ENGINE_A ENGINE_B

WORK is "bench" (the engine's bench command), "startpos6" (perft 6 from the
start position) or "kiwi5" (perft 5 from "kiwi"). Each pair runs A and B once
each on the same work, pinned with taskset to the same core, the order
alternating from pair to pair. A run's speed is its nodes over its CPU time
(user + system) less the CPU time of a run that only starts and quits, so
time spent waiting for the core does not count. Prints the median speed of
each engine and the median and range of the per-pair ratios B/A."""
import argparse
import os
import resource
import statistics
import subprocess
import sys

KIWI = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
# The commands of each work and the nodes it visits (bench: the sum of the
# node counts of its report lines, which the bench fingerprint fixes).
WORKS = {
    "bench": ("bench\nquit\n", 41492507),
    "startpos6": ("position startpos\nperft 6\nquit\n", 119060324),
    "kiwi5": (f"position fen {KIWI}\nperft 5\nquit\n", 193690690),
}


def cpu_seconds(core, engine, commands):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(["taskset", "-c", core, engine], input=commands.encode(), capture_output=True, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return out.stdout, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def speed(core, engine, work):
    commands, nodes = WORKS[work]
    out, seconds = cpu_seconds(core, engine, commands)
    if work != "bench" and f"total = {nodes}".encode() not in out:
        sys.exit(f"{engine} did not count {nodes} leaves")
    _, start_only = cpu_seconds(core, engine, "quit\n")
    return nodes / (seconds - start_only)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--core", default="0")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("work", choices=sorted(WORKS))
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()
    speeds_a, speeds_b, ratios = [], [], []
    for i in range(args.pairs):
        if i % 2 == 0:
            a = speed(args.core, args.a, args.work)
            b = speed(args.core, args.b, args.work)
        else:
            b = speed(args.core, args.b, args.work)
            a = speed(args.core, args.a, args.work)
        speeds_a.append(a)
        speeds_b.append(b)
        ratios.append(b / a)
    print(f"{args.work}: {args.pairs} pairs on core {args.core}: "
          f"A {statistics.median(speeds_a) / 1e6:.3f} M/s ({args.a}), "
          f"B {statistics.median(speeds_b) / 1e6:.3f} M/s ({args.b}), "
          f"B/A median {statistics.median(ratios):.3f} (from {min(ratios):.3f} to {max(ratios):.3f})")


if __name__ == "__main__":
    main()
