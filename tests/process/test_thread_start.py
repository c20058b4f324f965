"""A search or timer thread that cannot be created: once the engine is
ready, its address space is limited to what it maps then and less than one
more thread stack; "go" then prints one message and the engine ends with
status 1 (no abort, no core)."""
import os
import sys

from engine import SANITIZED, Session, check_eq, finish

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


def run_limited(go):
    """The engine's lines and its exit status, with go sent under the limit."""
    tunables = ":".join(filter(None, [os.environ.get("GLIBC_TUNABLES"), NO_STACK_CACHE]))
    engine = Session(stack_bytes=THREAD_STACK, env_extra={"GLIBC_TUNABLES": tunables})
    # The table in use and committed (a small one), nothing else pending.
    engine.send("setoption name Hash value 1")
    engine.send("tt status")
    engine.sync("before the limit", timeout=60)
    engine.limit_address_space(engine.mapped_bytes() + MARGIN)
    # One write for both lines: the engine may end on the first before a
    # second write could reach its closed input.
    engine.send(go + "\nisready")
    code = engine.close(timeout=60)
    return engine.lines, code, engine.stderr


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
