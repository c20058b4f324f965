"""The WebAssembly engine's speed against the native build's: "bench" run by
each in turn, both on the same single core, in pairs; prints each pair's
nodes per second and their ratio, and the median ratio of the pairs.

    python3 bench/web_speed.py [--pairs N] [--core C] NATIVE_ENGINE WEB_ENGINE

e.g. python3 bench/web_speed.py build/talvik build-web/talvik-node (after
make build and make web). The two must search the same nodes: a pair whose
node sums differ is an error."""
import argparse
import re
import statistics
import subprocess
import sys

BENCH_TIMEOUT_S = 600
REPORT_NODES = re.compile(r"^info depth \d+ .* nodes (\d+)", re.M)
SUITE_TIME = re.compile(r"^time (\d+\.\d+)s$", re.M)


def bench_nps(engine, core):
    """(node sum, nodes per second) of one "bench" on the given core."""
    out = subprocess.run(["taskset", "-c", str(core), engine], input=b"bench\nquit\n", stdout=subprocess.PIPE,
                         check=True, timeout=BENCH_TIMEOUT_S).stdout.decode("latin-1")
    nodes = sum(int(n) for n in REPORT_NODES.findall(out))
    times = SUITE_TIME.findall(out)
    if not nodes or len(times) != 1:
        sys.exit(f"{engine}: no bench report in its output")
    return nodes, nodes / float(times[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--core", type=int, default=0)
    parser.add_argument("native")
    parser.add_argument("web")
    args = parser.parse_args()

    ratios = []
    print(f"bench on core {args.core}: {args.native} against {args.web}")
    for pair in range(1, args.pairs + 1):
        native_nodes, native_nps = bench_nps(args.native, args.core)
        web_nodes, web_nps = bench_nps(args.web, args.core)
        if web_nodes != native_nodes:
            sys.exit(f"pair {pair}: the engines searched {native_nodes} and {web_nodes} nodes")
        ratios.append(web_nps / native_nps)
        print(f"pair {pair}: native {native_nps:,.0f} nps, web {web_nps:,.0f} nps, ratio {ratios[-1]:.3f}", flush=True)
    print(f"median ratio of {args.pairs} pairs: {statistics.median(ratios):.3f} ({native_nodes:,} nodes each)")


if __name__ == "__main__":
    main()
