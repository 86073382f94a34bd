#!/usr/bin/env python3
"""`wendu shell` in a real terminal, driven through tmux: keys in, the screen read back.

Usage: shell_tmux_test.py WENDU DATA_DIR WORK_DIR

Checks: `help` lists the commands; Tab completes W_Li to W_Linie (and Tab again offers the
next match); Ctrl-C and the Escape key cancel a point question and the shell goes on; SAVE
writes the drawing; Ctrl-D at the command prompt asks whether to save; an --out in a missing
folder is refused at start; SIGTERM saves the unsaved drawing as NAME.recovered.dxf and the
next session says so. Exit 77 (skipped) when tmux is missing.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

WENDU, DATA, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
SOCKET = "wendu-test-%d" % os.getpid()
failures = []


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET] + list(args), capture_output=True, text=True)


def screen():
    # From the start of the history, so that positions on the screen stay put as it scrolls.
    return tmux("capture-pane", "-p", "-J", "-t", "shell", "-S", "-").stdout


def wait_for(text, timeout=10.0, after=0):
    """Waits until `text` shows on the screen after position `after`; the position past it."""
    end = time.time() + timeout
    while time.time() < end:
        s = screen()
        i = s.find(text, after)
        if i >= 0:
            return i + len(text)
        time.sleep(0.05)
    return -1


def expect(text, what, after=0, timeout=10.0):
    pos = wait_for(text, timeout, after)
    if pos < 0:
        failures.append("%s: %r not on the screen:\n%s" % (what, text, screen()[-1500:]))
        return after
    return pos


def keys(*k):
    tmux("send-keys", "-t", "shell", *k)
    time.sleep(0.15)


def start(out):
    tmux("kill-server")
    time.sleep(0.3)
    command = "cd %s && %s shell --out %s --registry reg.ini --install-dir %s; echo EXIT=$?; sleep 60" % (
        WORK, WENDU, out, DATA)
    for _ in range(20):
        if tmux("new-session", "-d", "-s", "shell", "-x", "160", "-y", "50", command).returncode == 0:
            return
        time.sleep(0.2)


def pid_of_wendu():
    """The shell this test started: the child of the tmux pane's shell."""
    pane = tmux("list-panes", "-t", "shell", "-F", "#{pane_pid}").stdout.split()
    if not pane:
        return None
    out = subprocess.run(["pgrep", "-P", pane[0], "-x", "wendu"], capture_output=True, text=True)
    return int(out.stdout.split()[0]) if out.stdout.strip() else None


def main():
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return 77
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)

    start("out.dxf")
    pos = expect("Command: ", "the shell starts")
    keys("help", "Enter")
    pos = expect("Commands of this host:", "help lists the commands", pos)
    expect("W_Linie", "help lists the plug-in's commands", pos)

    keys("W_Li", "Tab")
    pos = expect("Command: W_Linie", "Tab completes W_Li", pos)
    keys("Tab")
    # The line is rewritten in place: the next match stands where the first one stood.
    pos = expect("Command: W_Likwidacja", "Tab again offers the next command",
                 pos - len("Command: W_Linie"))
    keys("C-c")
    pos = expect("*Cancel*", "Ctrl-C at the command prompt", pos)

    # Ctrl-C during a point question cancels it; the shell goes on.
    keys("LINE", "Enter", "0,0", "Enter")
    pos = expect("Specify next point: ", "LINE asks", pos)
    keys("C-c")
    pos = expect("*Cancel*", "Ctrl-C cancels the point question", pos)
    pos = expect("Command: ", "the shell goes on after Ctrl-C", pos)
    # The Escape key does the same.
    keys("CIRCLE", "Enter")
    pos = expect("Specify center point for circle: ", "CIRCLE asks", pos)
    keys("Escape")
    pos = expect("*Cancel*", "Escape cancels the question", pos)

    keys("LINE", "Enter", "0,0", "Enter", "10,0", "Enter", "Enter")
    keys("SAVE", "Enter", "Enter")
    pos = expect("Saved out.dxf.", "SAVE writes the drawing", pos)
    if not os.path.exists(os.path.join(WORK, "out.dxf")):
        failures.append("SAVE: out.dxf was not written")

    # Ctrl-D with unsaved changes asks; No ends without saving them.
    keys("LINE", "Enter", "0,5", "Enter", "10,5", "Enter", "Enter")
    keys("C-d")
    pos = expect("Save changes to out.dxf? [Yes/No/Cancel] <Yes>: ", "Ctrl-D asks to save", pos)
    keys("No", "Enter")
    expect("EXIT=0", "the shell ends after Ctrl-D and No", pos)

    # SIGTERM: the unsaved drawing goes beside the target; the next session tells.
    start("out.dxf")
    pos = expect("Command: ", "the shell starts again")
    keys("LINE", "Enter", "0,9", "Enter", "10,9", "Enter", "Enter")
    pid = pid_of_wendu()
    if pid is None:
        failures.append("no wendu process to end")
    else:
        os.kill(pid, signal.SIGTERM)
        expect("saved as out.recovered.dxf", "SIGTERM saves the unsaved drawing", pos)
        if not os.path.exists(os.path.join(WORK, "out.recovered.dxf")):
            failures.append("SIGTERM: out.recovered.dxf was not written")
    start("out.dxf")
    expect("earlier session ended unexpectedly is in out.recovered.dxf", "the next session tells")

    # An --out that cannot be written is refused before any work.
    start("missing/out.dxf")
    expect("does not exist; nothing was run", "--out in a missing folder")
    expect("EXIT=2", "the status of an unusable --out")

    tmux("kill-server")
    for f in failures:
        print("FAILED:", f)
    print("shell checks: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        tmux("kill-server")
