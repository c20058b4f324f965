"""A search or timer thread that cannot be created: once the engine is
ready, its address space is limited to what it maps then and less than one
more thread stack; "go" then prints one message and the engine ends with
status 1 (no abort, no core)."""
import os
import resource
import subprocess
import sys

from engine import ENGINE, SANITIZED, check_eq, finish

# A new thread's stack is the C library's default, taken from the stack
# limit at start-up: fixed here, so that the margin below is smaller.
THREAD_STACK = 8 << 20
MARGIN = THREAD_STACK // 2
# The C library keeps the stacks of ended threads (the table's helpers) for
# new ones; with that cache off, every new thread maps its own stack.
NO_STACK_CACHE = "glibc.pthread.stack_cache_size=0"

CASES = [
    ("go depth 5", "info string could not start a search thread"),
    # A fixed-time search and a clock search arm their timer first.
    ("go movetime 100", "info string could not start a timer thread"),
    ("go wtime 60000 btime 60000", "info string could not start a timer thread"),
]


def fixed_stack():
    resource.setrlimit(resource.RLIMIT_STACK, (THREAD_STACK, resource.getrlimit(resource.RLIMIT_STACK)[1]))


def mapped(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))


def run_limited(go):
    """The engine's lines after the start-up and its exit status, with go sent under the limit."""
    tunables = ":".join(filter(None, [os.environ.get("GLIBC_TUNABLES"), NO_STACK_CACHE]))
    proc = subprocess.Popen([ENGINE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=fixed_stack, env=dict(os.environ, GLIBC_TUNABLES=tunables))
    # The table in use and committed (a small one), nothing else pending.
    proc.stdin.write(b"setoption name Hash value 1\ntt status\nisready\n")
    proc.stdin.flush()
    while proc.stdout.readline() not in (b"readyok\n", b""):
        pass
    hard = resource.prlimit(proc.pid, resource.RLIMIT_AS)[1]
    resource.prlimit(proc.pid, resource.RLIMIT_AS, (mapped(proc.pid) + MARGIN, hard))
    out, err = proc.communicate(f"{go}\nisready\n".encode(), timeout=60)
    return out.decode(errors="replace").splitlines(), proc.returncode, err.decode(errors="replace")


def main():
    if SANITIZED:
        # Their shadow memory is reserved beyond any limit derived here.
        print("skipped: the sanitizers' reserved memory leaves no limit that fails only a thread")
        sys.exit(0)
    for go, message in CASES:
        lines, code, err = run_limited(go)
        check_eq(f"{go}: answer", lines[-1:], [message])
        check_eq(f"{go}: exit status", code, 1)
        check_eq(f"{go}: standard error", err, "")
    finish()


main()
