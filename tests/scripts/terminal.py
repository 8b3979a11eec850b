"""Runs a command as a person would: at a terminal (a pseudo-terminal) or
piped into a file, and collects what it printed. A run waits for what
happens (the output to hold a text, a file to appear); its time bound only
catches a hang, and is far beyond what a busy machine needs."""
import os
import pty
import select
import signal
import subprocess
import time


# Seconds after which a run counts as hung. The runs here take seconds on a
# quiet machine and stay far below it on one core shared with busy loops.
HANG = 600


class Run:
    def __init__(self, output, status):
        self.output = output
        self.status = status


def happened(until, output):
    """Whether `until` (a text, or a function of the output so far) has come."""
    if callable(until):
        return until(output.decode(errors="replace"))
    return until.encode() in output


def at_terminal(command, env, until=None, then=None, timeout=HANG):
    """Runs `command` on a pseudo-terminal (stdin, stdout and stderr). When
    `until` has come (see happened), calls then(pid, master) once. Returns
    the Run; its output has the terminal's line ends turned back into \\n.
    A run still going after `timeout` seconds, or a `then` that fails, is
    killed."""
    pid, master = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, env)
    output = b""
    acted = until is None
    deadline = time.monotonic() + timeout
    try:
        while True:
            if time.monotonic() > deadline:
                raise TimeoutError("no end after %d s: %r" % (timeout, output[-2000:]))
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the other side closed
                    chunk = b""
                if not chunk:
                    break
                output += chunk
            if not acted and happened(until, output):
                acted = True
                then(pid, master)
    except BaseException:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)
        raise
    _, status = os.waitpid(pid, 0)
    os.close(master)
    text = output.decode(errors="replace").replace("\r\n", "\n")
    return Run(text, os.waitstatus_to_exitcode(status))


def piped(command, env, until=None, then=None, timeout=HANG):
    """Runs `command` with its output (stdout and stderr) piped into a file,
    stdin empty. When `until` has come, calls then(pid, None) once; as
    at_terminal, a run that hangs or whose `then` fails is killed."""
    with open(os.devnull) as nothing, subprocess.Popen(
            command, env=env, stdin=nothing, stdout=subprocess.PIPE, stderr=subprocess.STDOUT) as process:
        output = b""
        acted = until is None
        os.set_blocking(process.stdout.fileno(), False)
        deadline = time.monotonic() + timeout
        try:
            while True:
                if time.monotonic() > deadline:
                    raise TimeoutError("no end after %d s: %r" % (timeout, output[-2000:]))
                ready, _, _ = select.select([process.stdout], [], [], 0.2)
                if ready:
                    chunk = process.stdout.read()
                    if not chunk:
                        break
                    output += chunk
                if not acted and happened(until, output):
                    acted = True
                    then(process.pid, None)
        except BaseException:
            process.kill()
            raise
        status = process.wait()
    return Run(output.decode(errors="replace"), status)


def alive(pid):
    """Whether a process with this id still runs (a zombie does not count)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def ended(pid):
    """Waits for the process to end (on a busy machine a moment after what
    stopped it); whether it has, before the time a hang takes."""
    gone = time.monotonic() + HANG
    while alive(pid) and time.monotonic() < gone:
        time.sleep(0.05)
    return not alive(pid)


# The ways a person stops a script: (name, way it runs, stop(pid, master),
# the script's exit status).
STOPS = [
    ("Ctrl-C at a terminal", at_terminal, lambda pid, master: os.write(master, b"\x03"), 130),
    ("killed while piped", piped, lambda pid, master: os.kill(pid, signal.SIGTERM), 143),
    ("terminal closed", at_terminal, lambda pid, master: os.kill(pid, signal.SIGHUP), 129),
]


def without_builds(folder, env):
    """`env` with stand-ins for the set-up's fetch and the build tools (npm,
    cmake, ninja), made in `folder`, first on its PATH: a script that should
    answer at once and goes on to set up or build fails fast, with status 97,
    instead of building."""
    os.makedirs(folder, exist_ok=True)
    for tool in ("cmake", "ninja", "npm"):
        with open(os.path.join(folder, tool), "w") as stand_in:
            stand_in.write('#!/bin/sh\necho "stand-in $0: the script went on to set up or build" >&2\nexit 97\n')
        os.chmod(os.path.join(folder, tool), 0o755)
    return dict(env, PATH=folder + os.pathsep + env.get("PATH", os.defpath))
