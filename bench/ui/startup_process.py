#!/usr/bin/env python3
"""From process start to the first presented frame: the desktop program beside a bare window.

    startup_process.py [--build BUILD] [--runs N]

BUILD is a Release tree with the targets calvera and bench_ui_bare_window (default build/release).
DISPLAY must name a display large enough for the default 1440 x 920 window, such as
`Xvfb :9 -screen 0 1920x1080x24 -noreset` (without -noreset the server resets when the first window
closes and refuses the next one for a moment).

Both programs run on the same display in the same run, alternating, after one warm-up run each
(which fills the page cache). Times are taken from just before the process is started:

- bare: until the bare window writes its line, right after the swap of its one frame;
- desktop, key file: until the control key file is complete, which the program writes after its
  window, GL context and fonts are up and before its first frame;
- desktop, first frame: until the answer to a second `ui.inspect`, asked as soon as the first one
  was answered. Requests are answered at the start of a frame, so the first answer can come before
  its frame is drawn; the second arrives while that frame is drawn and presented and is answered in
  the next one, so this time is at or just after the first presented frame (an upper bound).

The target is at most 500 ms for the desktop program's first frame.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from control_channel import Connection, free_port  # noqa: E402


def run_bare(program, env):
    start = time.monotonic()
    child = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    line = child.stdout.readline()
    elapsed = time.monotonic() - start
    _, err = child.communicate(timeout=60)
    if line.strip() != b"presented":
        raise RuntimeError("the bare window presented nothing: " + err.decode(errors="replace"))
    return elapsed * 1000.0


def run_desktop(program, env):
    home = tempfile.mkdtemp(prefix="calvera-startup-")
    try:
        port = free_port()
        env = dict(env, XDG_CONFIG_HOME=home)
        key_file = os.path.join(home, "calvera", "control-key.local-%d" % port)
        start = time.monotonic()
        child = subprocess.Popen([program, "--control", str(port)], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=env)
        try:
            while not (os.path.exists(key_file) and os.path.getsize(key_file) >= 64):
                if child.poll() is not None:
                    raise RuntimeError("the desktop program ended early with %d" % child.returncode)
                if time.monotonic() - start > 60:
                    raise RuntimeError("no control key file after 60 s")
                time.sleep(0.0005)
            key_ms = (time.monotonic() - start) * 1000.0
            with open(key_file) as f:
                key = f.read()
            connection = Connection(port)
            connection.call("auth", {"key": key})
            connection.call("ui.inspect")
            connection.call("ui.inspect")
            frame_ms = (time.monotonic() - start) * 1000.0
            connection.call("app.quit")
            connection.close()
            if child.wait(timeout=60) != 0:
                raise RuntimeError("the desktop program ended with %d" % child.returncode)
            return key_ms, frame_ms
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def summary(name, times):
    times = sorted(times)
    print("%-30s fastest %7.1f ms   median %7.1f ms   slowest %7.1f ms   (%d runs)"
          % (name, times[0], statistics.median(times), times[-1], len(times)))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(root, "build", "release"))
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    desktop = os.path.join(args.build, "apps", "scribova", "calvera")
    bare = os.path.join(args.build, "bench", "ui", "bench_ui_bare_window")
    for program in (desktop, bare):
        if not os.access(program, os.X_OK):
            print("no %s; build the targets calvera and bench_ui_bare_window first" % program, file=sys.stderr)
            return 2
    if not os.environ.get("DISPLAY"):
        print("no display: set DISPLAY", file=sys.stderr)
        return 2

    env = dict(os.environ)
    run_bare(bare, env)
    run_desktop(desktop, env)
    bare_times, key_times, frame_times = [], [], []
    for _ in range(args.runs):
        bare_times.append(run_bare(bare, env))
        key_ms, frame_ms = run_desktop(desktop, env)
        key_times.append(key_ms)
        frame_times.append(frame_ms)
    summary("bare window, first frame", bare_times)
    summary("desktop, control key file", key_times)
    summary("desktop, first frame", frame_times)
    return 0


if __name__ == "__main__":
    sys.exit(main())
