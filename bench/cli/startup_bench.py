#!/usr/bin/env python3
"""The fixed cost of a conversion, whole process: what a short run pays before and around reading.

Times, in turns so that every figure comes from the same machine state:

- `calvera-cli --version`, the bare start-up;
- a generated one-page DOCX to text, against its target of 6 ms;
- the largest Word 97-2003 files of the shared corpus that calvera-cli reads, to text, beside
  `antiword` on the same file, against the target of 1.5 times antiword's time;

each once with input and output in a memory file system and once in a folder on disk (a
conversion's output is flushed to the disk before it reports success, so the disk figure holds
that flush). Several builds of calvera-cli can be given: each run goes through all of them in
turn, so an old and a new build are compared under the same load. The machine's load average is
printed first, since a shared machine's figures move with it. Each build runs with a settings
folder of its own on disk (XDG_CONFIG_HOME), where a run with warnings writes its log file.

    startup_bench.py CALVERA_CLI [CALVERA_CLI ...] [--runs N] [--corpus DIR] [--largest N]
                     [--memory-dir DIR] [--disk-dir DIR]

Build calvera-cli in a release configuration first. The corpus is looked for beside the checkout
unless --corpus names it.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "docx", "make_big_docx.py")
DEFAULT_CORPUS = os.path.join(HERE, "..", "..", "..", "shared", "corpus")
DEFAULT_DISK = os.path.join(HERE, "..", "..", "build")
ONE_PAGE_TARGET_MS = 6.0
DOC_TARGET_RATIO = 1.5


# Each build keeps its settings folder, and with it the log file a run with warnings writes, in a
# folder of its own on disk: builds that shared one would move each other's logs aside, and one
# build's way of doing that can make the other wait for the disk.
SETTINGS_HOMES = {}


def run_once(args):
    """Wall and processor time (user and system) of one run, in milliseconds."""
    env = None
    if args and args[0] in SETTINGS_HOMES:
        env = dict(os.environ, XDG_CONFIG_HOME=SETTINGS_HOMES[args[0]])
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"exit {code}: {' '.join(args)}")
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def time_in_turns(commands, runs):
    """commands: [(label, args)]. One warm-up run each, then `runs` rounds that run every command
    once in turn. Returns {label: (walls, cpus)}."""
    for _, args in commands:
        run_once(args)
    out = {label: ([], []) for label, _ in commands}
    for _ in range(runs):
        for label, args in commands:
            wall, cpu = run_once(args)
            out[label][0].append(wall)
            out[label][1].append(cpu)
    return out


def line(label, walls, cpus):
    return (f"    {label:34} median {statistics.median(walls):7.2f} ms   fastest {min(walls):7.2f} ms   "
            f"cpu {statistics.median(cpus):7.2f} ms")


def largest_readable(folder, cli, count):
    """The `count` largest Word 97-2003 files of `folder` that `cli` converts. Older Word files
    (Word 6 and 95, which antiword reads) are not ours to read and are named as passed over."""
    if not os.path.isdir(folder):
        return []
    files = [os.path.join(folder, name) for name in os.listdir(folder) if name.lower().endswith(".doc")]
    files = sorted((f for f in files if os.path.isfile(f)), key=os.path.getsize, reverse=True)
    chosen = []
    with tempfile.TemporaryDirectory(prefix="calvera-startup-") as work:
        for path in files:
            if len(chosen) == count:
                break
            try:
                run_once([cli, "convert", path, os.path.join(work, "out.txt")])
            except RuntimeError:
                print(f"passed over {os.path.basename(path)}: calvera-cli does not convert it")
                continue
            chosen.append(path)
    return chosen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli", nargs="+", help="one or more calvera-cli builds, compared in turns")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--corpus", default=DEFAULT_CORPUS)
    parser.add_argument("--largest", type=int, default=5, help="Word 97-2003 files of the corpus")
    parser.add_argument("--memory-dir", default="/dev/shm", help="a folder in a memory file system")
    parser.add_argument("--disk-dir", default=DEFAULT_DISK, help="a folder on disk")
    options = parser.parse_args()
    clis = [os.path.abspath(c) for c in options.cli]
    names = [f"calvera[{i + 1}]" if len(clis) > 1 else "calvera" for i in range(len(clis))]
    for name, cli in zip(names, clis):
        print(f"{name} = {cli}")
    settings_parent = tempfile.TemporaryDirectory(prefix="calvera-startup-settings-", dir=options.disk_dir
                                                  if os.path.isdir(options.disk_dir) else None)
    for i, cli in enumerate(clis):
        SETTINGS_HOMES[cli] = os.path.join(settings_parent.name, str(i + 1))
        os.makedirs(SETTINGS_HOMES[cli])
    antiword = shutil.which("antiword")
    with open("/proc/loadavg") as load:
        print(f"load average {' '.join(load.read().split()[:3])}, {os.cpu_count()} processors")

    docs = largest_readable(os.path.join(os.path.abspath(options.corpus), "doc"), clis[0], options.largest)
    if not docs:
        print("no Word 97-2003 files in the corpus: the comparison with antiword is left out")

    places = [("memory", options.memory_dir), ("disk", options.disk_dir)]
    for place, parent in places:
        if not os.path.isdir(parent):
            print(f"\n{place}: no folder {parent}, left out")
            continue
        with tempfile.TemporaryDirectory(prefix="calvera-startup-", dir=parent) as work:
            print(f"\n{place} ({work})")
            one_page = os.path.join(work, "one-page.docx")
            subprocess.run([sys.executable, GENERATOR, one_page, "--paragraphs", "10", "--tables", "0"],
                           check=True, stdout=subprocess.DEVNULL)
            local_docs = []
            for doc in docs:
                copy = os.path.join(work, os.path.basename(doc))
                shutil.copyfile(doc, copy)
                local_docs.append(copy)
            out = os.path.join(work, "out.txt")

            print("  --version")
            times = time_in_turns([(n, [c, "--version"]) for n, c in zip(names, clis)], options.runs)
            for n in names:
                print(line(n, *times[n]))

            print(f"  one-page DOCX to text (target {ONE_PAGE_TARGET_MS:g} ms)")
            times = time_in_turns([(n, [c, "convert", one_page, out]) for n, c in zip(names, clis)], options.runs)
            for n in names:
                median = statistics.median(times[n][0])
                verdict = "met" if median <= ONE_PAGE_TARGET_MS else "missed"
                print(line(n, *times[n]) + f"   {verdict}")

            for doc in local_docs:
                print(f"  {os.path.basename(doc)} ({os.path.getsize(doc) // 1024} KiB) to text "
                      f"(target {DOC_TARGET_RATIO:g} x antiword)")
                commands = [(n, [c, "convert", doc, out]) for n, c in zip(names, clis)]
                if antiword:
                    # antiword prints to standard output; ours writes the file it is given.
                    commands.append(("antiword", [antiword, doc]))
                try:
                    times = time_in_turns(commands, options.runs)
                except RuntimeError as error:
                    print(f"    failed ({error})")
                    continue
                peer = statistics.median(times["antiword"][0]) if antiword else None
                for label, _ in commands:
                    text = line(label, *times[label])
                    if peer and label != "antiword":
                        ratio = statistics.median(times[label][0]) / peer
                        text += f"   {ratio:5.2f} x antiword, {'met' if ratio <= DOC_TARGET_RATIO else 'missed'}"
                    print(text)


if __name__ == "__main__":
    main()
