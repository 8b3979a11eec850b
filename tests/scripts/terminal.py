"""Runs a command as a person would: at a terminal (a pseudo-terminal) or
piped into a file, and collects what it printed."""
import os
import pty
import select
import signal
import subprocess
import time


class Run:
    def __init__(self, output, status):
        self.output = output
        self.status = status


def at_terminal(command, env, until=None, then=None, timeout=600):
    """Runs `command` on a pseudo-terminal (stdin, stdout and stderr). When
    the output holds `until`, calls then(pid, master) once. Returns the Run;
    its output has the terminal's line ends turned back into \\n."""
    pid, master = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, env)
    output = b""
    acted = until is None
    deadline = time.monotonic() + timeout
    while True:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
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
        if not acted and until.encode() in output:
            acted = True
            then(pid, master)
    _, status = os.waitpid(pid, 0)
    os.close(master)
    text = output.decode(errors="replace").replace("\r\n", "\n")
    return Run(text, os.waitstatus_to_exitcode(status))


def piped(command, env, until=None, then=None, timeout=600):
    """Runs `command` with its output (stdout and stderr) piped into a file,
    stdin empty. When the output holds `until`, calls then(pid, None) once."""
    with open(os.devnull) as nothing, subprocess.Popen(
            command, env=env, stdin=nothing, stdout=subprocess.PIPE, stderr=subprocess.STDOUT) as process:
        output = b""
        acted = until is None
        os.set_blocking(process.stdout.fileno(), False)
        deadline = time.monotonic() + timeout
        while True:
            if time.monotonic() > deadline:
                process.kill()
                raise TimeoutError("no end after %d s: %r" % (timeout, output[-2000:]))
            ready, _, _ = select.select([process.stdout], [], [], 0.2)
            if ready:
                chunk = process.stdout.read()
                if not chunk:
                    break
                output += chunk
            if not acted and until.encode() in output:
                acted = True
                then(process.pid, None)
        status = process.wait()
    return Run(output.decode(errors="replace"), status)


def alive(pid):
    """Whether a process with this id still runs (a zombie does not count)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False
