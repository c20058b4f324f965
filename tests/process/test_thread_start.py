"""A search or timer thread that cannot be created: under an address-space
limit that leaves the engine less room than one more thread stack, "go"
prints one message and the engine ends with status 1 (no abort, no core).
The limit is derived from what the engine maps once it is ready."""
import resource
import subprocess
import sys

from engine import ENGINE, SANITIZED, check_eq, finish

# The stack a new thread gets is the C library's default, taken from the
# stack limit at start-up: fixed here so that the margin below is smaller.
THREAD_STACK = 8 << 20
MARGIN = THREAD_STACK // 2

CASES = [
    ("go depth 5", "info string could not start a search thread"),
    # A fixed-time search and a clock search arm their timer first.
    ("go movetime 100", "info string could not start a timer thread"),
    ("go wtime 60000 btime 60000", "info string could not start a timer thread"),
]


def limits(address_space=None):
    def apply():
        resource.setrlimit(resource.RLIMIT_STACK, (THREAD_STACK, resource.getrlimit(resource.RLIMIT_STACK)[1]))
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, resource.getrlimit(resource.RLIMIT_AS)[1]))
    return apply


def mapped_when_ready():
    """Bytes of address space the engine holds once it has answered isready."""
    proc = subprocess.Popen([ENGINE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, preexec_fn=limits())
    proc.stdin.write(b"isready\n")
    proc.stdin.flush()
    while proc.stdout.readline() not in (b"readyok\n", b""):
        pass
    with open(f"/proc/{proc.pid}/status") as status:
        size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
    proc.communicate(b"quit\n", timeout=60)
    return size


def main():
    if SANITIZED:
        # Their shadow memory is reserved beyond any limit derived here.
        print("skipped: the sanitizers' reserved memory leaves no limit that fails only a thread")
        sys.exit(0)
    limit = mapped_when_ready() + MARGIN
    for go, message in CASES:
        proc = subprocess.run([ENGINE], input=f"isready\n{go}\nisready\n".encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, preexec_fn=limits(limit), timeout=60)
        lines = proc.stdout.decode(errors="replace").splitlines()
        # The engine started under the limit; the thread is what failed.
        check_eq(f"{go}: answer", lines[-2:], ["readyok", message])
        check_eq(f"{go}: exit status", proc.returncode, 1)
        check_eq(f"{go}: standard error", proc.stderr.decode(errors="replace"), "")
    finish()


main()
