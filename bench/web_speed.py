"""The WebAssembly engine's speed against the native build's: "bench" run by
each in turn, both on the same single core, in pairs; prints each pair's
nodes per second and their ratio, and the median ratio of the pairs.

Two figures per run: the nodes per second of bench's own time (the wall
clock), and the nodes per processor second of the whole process (its user
and system time, start-up included), which other programs on the same core
do not change: on a busy machine the second is the steadier.

    python3 bench/web_speed.py [--pairs N] [--core C] NATIVE_ENGINE WEB_ENGINE

e.g. python3 bench/web_speed.py build/talvik build-web/talvik-node (after
make build and make web). The two must search the same nodes: a pair whose
node sums differ is an error."""
import argparse
import re
import resource
import statistics
import subprocess
import sys

BENCH_TIMEOUT_S = 600
REPORT_NODES = re.compile(r"^info depth \d+ .* nodes (\d+)", re.M)
SUITE_TIME = re.compile(r"^time (\d+\.\d+)s$", re.M)


def bench_nps(engine, core):
    """(node sum, nodes per wall second, nodes per processor second) of one
    "bench" on the given core."""
    # The usage of the children reaped so far grows by this one's alone.
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(["taskset", "-c", str(core), engine], input=b"bench\nquit\n", stdout=subprocess.PIPE,
                         check=True, timeout=BENCH_TIMEOUT_S).stdout.decode("latin-1")
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    processor_s = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    nodes = sum(int(n) for n in REPORT_NODES.findall(out))
    times = SUITE_TIME.findall(out)
    if not nodes or len(times) != 1:
        sys.exit(f"{engine}: no bench report in its output")
    return nodes, nodes / float(times[0]), nodes / processor_s


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--core", type=int, default=0)
    parser.add_argument("native")
    parser.add_argument("web")
    args = parser.parse_args()

    wall_ratios = []
    cpu_ratios = []
    print(f"bench on core {args.core}: {args.native} against {args.web}")
    for pair in range(1, args.pairs + 1):
        native_nodes, native_wall, native_cpu = bench_nps(args.native, args.core)
        web_nodes, web_wall, web_cpu = bench_nps(args.web, args.core)
        if web_nodes != native_nodes:
            sys.exit(f"pair {pair}: the engines searched {native_nodes} and {web_nodes} nodes")
        wall_ratios.append(web_wall / native_wall)
        cpu_ratios.append(web_cpu / native_cpu)
        print(f"pair {pair}: nps native {native_wall:,.0f} web {web_wall:,.0f} ratio {wall_ratios[-1]:.3f}; "
              f"per processor second native {native_cpu:,.0f} web {web_cpu:,.0f} ratio {cpu_ratios[-1]:.3f}",
              flush=True)
    print(f"median ratio of {args.pairs} pairs ({native_nodes:,} nodes each): "
          f"{statistics.median(wall_ratios):.3f} in nps, {statistics.median(cpu_ratios):.3f} per processor second")


if __name__ == "__main__":
    main()
