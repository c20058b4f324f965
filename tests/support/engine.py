"""The engine driver of the Python tests and benches: run the built engine
(or any engine command) with lines on standard input (whole, or kept running
as a Session), read its answers and compare its output and exit status.

CTest puts this folder on PYTHONPATH; by hand, from the repository root:
    PYTHONPATH=tests/support python3 tests/process/test_options.py build/talvik"""
import os
import re
import resource
import select
import subprocess
import sys
import time

ENGINE = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("TALVIK_BIN", "build/talvik")
SANITIZED = os.environ.get("TALVIK_SANITIZED", "0") == "1"

_failures = []


def run(lines, args=(), timeout=120, raw=None, command=None):
    """Runs the engine (the tested build with args, or any command) with the
    given input lines (or raw bytes) and returns (stdout text, exit status).
    Start-up lines are included in stdout."""
    out, code, _ = timed_run(lines, args, timeout, raw, command)
    return out, code


def timed_run(lines, args=(), timeout=120, raw=None, command=None):
    """Like run(), and the processor time (user and system, of the engine and
    the processes it waited for) as a third value, in seconds."""
    data = raw if raw is not None else "".join(l + "\n" for l in lines).encode()
    # The usage of the children reaped so far grows by this one's alone.
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run(
        list(command) if command else [ENGINE, *args],
        input=data,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        timeout=timeout,
    )
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    err = proc.stderr.decode(errors="replace")
    if "Sanitizer" in err or "runtime error" in err:
        fail("sanitizer report:\n" + err)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return proc.stdout.decode(errors="replace"), proc.returncode, seconds


def startup_lines():
    """The engine's own start-up lines (printed before any input is read)."""
    out, _ = run([], args=("-v",))
    return out


def run_body(lines, args=(), timeout=120):
    """Like run(), with the start-up lines cut off the output."""
    out, code = run(lines, args, timeout)
    head = startup_lines()
    if not out.startswith(head):
        fail("output does not start with the start-up lines:\n" + out[:400])
        return out, code
    return out[len(head) :], code


def info_depths(lines):
    """The depths of the iteration reports ("info depth N score ...") among lines, in order."""
    return [int(m.group(1)) for m in (re.match(r"info depth (\d+) score", l) for l in lines) if m]


def bestmoves(lines):
    """The "bestmove" lines among lines."""
    return [l for l in lines if l.startswith("bestmove")]


_legal_cache = {}


def legal_moves(position):
    """The engine's own listing ("moves") of the legal moves after a position line."""
    if position not in _legal_cache:
        out, _ = run_body([position, "moves"])
        _legal_cache[position] = {l.split()[0] for l in out.splitlines() if l.strip()}
    return _legal_cache[position]


def failed():
    """True once any check has failed."""
    return bool(_failures)


def check(name, condition, detail=""):
    if not condition:
        fail(f"{name}: {detail}")


def check_eq(name, got, want):
    if got != want:
        fail(f"{name}:\n--- want ---\n{want!r}\n--- got ---\n{got!r}")


def fail(message):
    _failures.append(message)
    print("FAIL", message, flush=True)


def finish():
    if _failures:
        print(f"{len(_failures)} check(s) failed")
        sys.exit(1)
    print("ok")
    sys.exit(0)


class Session:
    """An engine kept running, for tests that need timing or interleaving.
    expect() reads on from a mark: each step sees only lines after the last
    line it matched. sync() returns what came since the previous sync.

    The engine is the tested build with args, or any command (an emulator
    in front of a cross build, say); line_end ends every line sent. With
    stack_bytes the engine starts with that stack limit (the C library takes
    a new thread's stack size from it); env_extra adds to its environment."""

    wait = 120 if SANITIZED else 30  # default seconds for expect()

    def __init__(self, *setup, args=(), command=None, line_end=b"\n", stack_bytes=None, env_extra=None):
        def limit_stack():
            hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
            resource.setrlimit(resource.RLIMIT_STACK, (stack_bytes, hard))

        self.proc = subprocess.Popen(
            list(command) if command else [ENGINE, *args],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            preexec_fn=limit_stack if stack_bytes else None,
            env=dict(os.environ, **env_extra) if env_extra else None,
        )
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.line_end = line_end
        self.output = bytearray()  # every byte read from standard output
        self.stderr = ""  # standard error, read by close()
        self.output_ended = False  # the engine's standard output is closed
        self.buffer = b""
        self.lines = []
        self.mark = 0
        self.synced = 0
        for line in setup:
            self.send(line)

    def mapped_bytes(self):
        """The engine's address space now (its VmSize)."""
        with open(f"/proc/{self.proc.pid}/status") as status:
            return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))

    def limit_address_space(self, limit):
        """Limits the running engine's address space to limit bytes: what it
        maps from now on must fit."""
        hard = resource.prlimit(self.proc.pid, resource.RLIMIT_AS)[1]
        resource.prlimit(self.proc.pid, resource.RLIMIT_AS, (limit, hard))

    def send(self, line):
        """Sends one line. To an engine that has ended nothing is sent: the
        expectations that follow fail, and close() gives its status."""
        try:
            self.proc.stdin.write(line.encode() + self.line_end)
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass

    def sync(self, name, timeout=None):
        """Sends "isready" and waits for its "readyok"; returns the lines
        that came after the previous sync's "readyok" (or from the start)
        and before this one."""
        self.send("isready")
        self.expect(f"{name}: readyok", lambda l: l == "readyok", timeout)
        since = self.lines[self.synced : self.mark - 1]
        self.synced = self.mark
        return since

    def _pump(self):
        try:
            chunk = self.proc.stdout.read()
        except BlockingIOError:
            chunk = None
        if chunk == b"":
            self.output_ended = True
        if chunk:
            self.output += chunk
            self.buffer += chunk
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                self.lines.append(line.decode(errors="replace"))

    def wait_for(self, predicate, timeout):
        """Waits until a line satisfying predicate arrives; returns it or None."""
        deadline = time.monotonic() + timeout
        seen = 0
        while time.monotonic() < deadline:
            self._pump()
            while seen < len(self.lines):
                if predicate(self.lines[seen]):
                    line = self.lines[seen]
                    return line
                seen += 1
            if self.proc.poll() is not None or self.output_ended:
                self._pump()
                for l in self.lines[seen:]:
                    if predicate(l):
                        return l
                return None
            time.sleep(0.002)
        return None

    def _wait_output(self, timeout):
        select.select([self.proc.stdout], [], [], max(0.0, timeout))
        self._pump()

    def expect(self, name, predicate, timeout=None):
        """The first line after the mark that satisfies predicate; the mark
        moves past it. Records a failure and returns None when none comes."""
        timeout = self.wait if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while True:
            for i in range(self.mark, len(self.lines)):
                if predicate(self.lines[i]):
                    self.mark = i + 1
                    return self.lines[i]
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None or self.output_ended:
                self._pump()
                if any(predicate(l) for l in self.lines[self.mark :]):
                    continue
                break
            self._wait_output(min(left, 0.05))
        tail = "\n".join(self.lines[-15:])
        check(name, False, f"no such line within {timeout:.1f} s; last lines:\n{tail}")
        return None

    def close(self, timeout=10):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = None
        self._pump()
        self.stderr = self.proc.stderr.read().decode(errors="replace")
        if "Sanitizer" in self.stderr or "runtime error" in self.stderr:
            fail("sanitizer report:\n" + self.stderr)
        return code
