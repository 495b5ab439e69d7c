#!/usr/bin/env python3
"""The desktop program's memory: its address space idle, and its resident size over a long run of typing.

    memory_process.py [--build BUILD] [--keys N] [--length CHARS] [--heading] [--address-limit BYTES]

BUILD is a Release tree with the target calvera (default build/release). DISPLAY must name a
display large enough for the default 1440 x 920 window, such as
`Xvfb :9 -screen 0 1920x1080x24 -noreset`.

One run of the program, driven through its control channel:

- idle: once the first frames are drawn and the program has rested a second, the address space
  (VmSize), its peak so far (VmPeak) and the resident size (VmRSS) from /proc. The target is under
  1 GB of address space. With --address-limit the program starts under that RLIMIT_AS, so a run
  that gets this far shows it starts and answers within it;
- typing: one paragraph of CHARS characters (default 20,000) goes in at once, the caret at its end
  (with --heading, after a heading paragraph kept with its next, as under most headings, so layout
  also looks the typed paragraph up ahead of it); after 20 keystrokes to warm up, N more (default 10,000) are typed one at a time, each a `ui.text`
  of one letter followed by a `ui.inspect`, which is answered in the frame after the one that took
  the letter. The resident size is read every tenth of the run. The target is a growth within
  200 MB of the size after the warm-up.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from control_channel import Connection, free_port  # noqa: E402

IDLE_TARGET_MB = 1024
GROWTH_TARGET_MB = 200
WARM_UP_KEYS = 20


def status(pid):
    """The /proc status fields in kB (sizes) or as counts."""
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in ("VmSize", "VmPeak", "VmRSS", "Threads"):
                fields[name] = int(value.split()[0])
    return fields


def mb(kb):
    return kb / 1024.0


def run(program, env, keys, length, heading, address_limit):
    home = tempfile.mkdtemp(prefix="calvera-memory-")
    try:
        port = free_port()
        env = dict(env, XDG_CONFIG_HOME=home)
        key_file = os.path.join(home, "calvera", "control-key.local-%d" % port)

        def limit():
            if address_limit:
                resource.setrlimit(resource.RLIMIT_AS, (address_limit, address_limit))

        err_path = os.path.join(home, "stderr")
        with open(err_path, "wb") as err:
            child = subprocess.Popen([program, "--control", str(port)], stdout=subprocess.DEVNULL, stderr=err,
                                     env=env, preexec_fn=limit)
        try:
            start = time.monotonic()
            while not (os.path.exists(key_file) and os.path.getsize(key_file) >= 64):
                if child.poll() is not None:
                    with open(err_path, "rb") as err:
                        problem = err.read().decode(errors="replace")
                    raise RuntimeError("the desktop program ended early with %d: %s" % (child.returncode, problem))
                if time.monotonic() - start > 60:
                    raise RuntimeError("no control key file after 60 s")
                time.sleep(0.01)
            with open(key_file) as f:
                key = f.read()
            connection = Connection(port, timeout=120)
            connection.call("auth", {"key": key})
            for _ in range(10):
                connection.call("ui.inspect")
            time.sleep(1)
            connection.call("ui.inspect")
            idle = status(child.pid)
            print("idle: address space %.0f MB (peak %.0f MB, target under %d MB), resident %.0f MB, %d threads%s"
                  % (mb(idle["VmSize"]), mb(idle["VmPeak"]), IDLE_TARGET_MB, mb(idle["VmRSS"]), idle["Threads"],
                     ", started under an address limit of %.0f MB" % (address_limit / 2**20) if address_limit else ""))
            if keys == 0:
                return idle["VmSize"] <= IDLE_TARGET_MB * 1024

            word = "lorem ipsum dolor sit amet "
            text = (word * (length // len(word) + 1))[:length]
            def execute(command, params):
                connection.call("engine.execute", {"command": command, "params": params})

            if heading:
                execute("text.insert", {"text": "Heading"})
                execute("para.keepNext", {"value": True})
                execute("text.newParagraph", {})
                execute("para.keepNext", {"value": False})
            execute("text.insert", {"text": text})
            connection.call("ui.focus")
            for _ in range(WARM_UP_KEYS):
                connection.call("ui.text", {"text": "x"})
                connection.call("ui.inspect")
            before = status(child.pid)["VmRSS"]
            print("typing into a paragraph of %d characters%s: resident %.0f MB after %d keystrokes to warm up"
                  % (length, " after a heading kept with it" if heading else "", mb(before), WARM_UP_KEYS))
            began = time.monotonic()
            step = max(1, keys // 10)
            most = before
            for typed in range(1, keys + 1):
                connection.call("ui.text", {"text": "x"})
                connection.call("ui.inspect")
                if typed % step == 0 or typed == keys:
                    now = status(child.pid)["VmRSS"]
                    most = max(most, now)
                    print("  %6d keystrokes: resident %7.1f MB (%+7.1f MB), %5.1f ms a keystroke"
                          % (typed, mb(now), mb(now - before), (time.monotonic() - began) * 1000.0 / typed))
            after = status(child.pid)["VmRSS"]
            growth = mb(most - before)
            print("largest growth %.1f MB over %d keystrokes (target within %d MB), %.1f kB a keystroke at the end"
                  % (growth, keys, GROWTH_TARGET_MB, (after - before) / keys))

            connection.call("app.quit")
            connection.call("ui.saveChanges", {"answer": "dontSave"})
            connection.close()
            child.wait(timeout=60)
            return growth <= GROWTH_TARGET_MB and idle["VmSize"] <= IDLE_TARGET_MB * 1024
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(root, "build", "release"))
    parser.add_argument("--keys", type=int, default=10000)
    parser.add_argument("--length", type=int, default=20000)
    parser.add_argument("--heading", action="store_true")
    parser.add_argument("--address-limit", type=int, default=0)
    args = parser.parse_args()
    program = os.path.join(args.build, "apps", "scribova", "calvera")
    if not os.access(program, os.X_OK):
        print("no %s; build the target calvera first" % program, file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        print("no display: set DISPLAY", file=sys.stderr)
        return 2
    env = dict(os.environ, LC_ALL="en_US.UTF-8")
    return 0 if run(program, env, args.keys, args.length, args.heading, args.address_limit) else 1


if __name__ == "__main__":
    sys.exit(main())
