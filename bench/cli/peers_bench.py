#!/usr/bin/env python3
"""Whole-process conversions beside the peers that do the same job, in one run, so that every ratio
comes from one machine state:

- generated Latin documents of 100, 300 and 1,000 pages and Arabic ones of 150 and 900 pages, to
  PDF with `calvera-cli convert` and with LibreOffice, and to text with ours and with pandoc;
- the largest DOCX, ODT and RTF files of the shared corpus to text, ours beside pandoc;
- the largest Word 97-2003 files of the shared corpus to text, ours beside antiword.

Each line gives the median wall time, the median processor time (user and system, every thread
and child process included) and the peak resident memory of both programs, and the ratios of
ours to theirs. A peer that is not installed is left out with a line that says so. The text
conversions of the generated documents also give our peak beside its bound, three times the
package's inflated size and 10 MiB. With --pdf-workers, our PDF conversions are run again with
each of the given worker counts, to show what processor time each count costs for its wall time.

    peers_bench.py CALVERA_CLI [--runs N] [--peer-runs N] [--latin 100,300,1000] [--arabic 150,900]
                   [--corpus DIR] [--largest N] [--no-pdf] [--pdf-workers 1,4,8] [--slowest N]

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
import threading
import time
import zipfile

from startup_bench import largest_readable

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "docx", "make_big_docx.py")
DEFAULT_CORPUS = os.path.join(HERE, "..", "..", "..", "shared", "corpus")
# The generator's report runs about ten of its paragraphs to a page.
PARAGRAPHS_PER_PAGE = 10
# A peer run stopped after this long counts as a failure of the peer (pandoc takes many minutes
# over some corpus files).
PEER_TIMEOUT_SECONDS = 60
# LibreOffice takes about a minute over the longest generated documents on a busy machine.
PDF_PEER_TIMEOUT_SECONDS = 240
# The generated documents carry a picture every few pages, so that a PDF export decodes and draws
# pictures as real documents make it.
PAGES_PER_PICTURE = 5


TIME = shutil.which("time", path="/usr/bin:/bin")


def peak_resident_kib(args, stdout, timeout, env=None):
    """The peak resident size of one more run, through /usr/bin/time. The resource use that wait4
    gives for a child of this script starts from this script's own size at the fork, which is above
    that of a small conversion; /usr/bin/time forks from a process of a few hundred KiB."""
    if not TIME:
        return None
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as report:
        try:
            subprocess.run([TIME, "-f", "%M", "-o", report.name] + list(args), stdout=stdout,
                           stderr=subprocess.DEVNULL, timeout=timeout, check=True, env=env)
        except (subprocess.SubprocessError, OSError):
            return None
        lines = report.read().split()
        return int(lines[-1]) if lines and lines[-1].isdigit() else None


class Measure:
    def __init__(self):
        self.wall, self.cpu, self.peak_kib = [], [], []

    def run(self, args, stdout=subprocess.DEVNULL, timeout=None, env=None):
        start = time.perf_counter()
        child = subprocess.Popen(args, stdout=stdout, stderr=subprocess.DEVNULL, env=env)
        # A peer that takes minutes over one file is stopped rather than waited for.
        watchdog = threading.Timer(timeout, child.kill) if timeout else None
        if watchdog:
            watchdog.start()
        # wait4 reports the child's own use together with that of every descendant it waited for,
        # which is how LibreOffice's launcher and its office process are counted as one.
        _, status, usage = os.wait4(child.pid, 0)
        if watchdog:
            watchdog.cancel()
            if time.perf_counter() - start >= timeout:
                raise RuntimeError(f"over {timeout} s: {' '.join(args)}")
        self.wall.append(time.perf_counter() - start)
        self.cpu.append(usage.ru_utime + usage.ru_stime)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            raise RuntimeError(f"exit {child.returncode}: {' '.join(args)}")
        if not self.peak_kib:
            self.peak_kib.append(peak_resident_kib(args, stdout, timeout, env) or usage.ru_maxrss)

    def repeat(self, args, runs, timeout=None, env=None):
        """One run to warm the page cache and the dynamic loader, then `runs` more."""
        for _ in range(runs + 1):
            self.run(args, timeout=timeout, env=env)

    def text(self):
        return (f"{statistics.median(self.wall) * 1000:8.1f} ms wall {statistics.median(self.cpu) * 1000:8.1f} ms cpu "
                f"{max(self.peak_kib) / 1024:7.1f} MiB")


def compare(label, ours_args, theirs_args, runs, peer_runs, peer_name, memory_bound_kib=None,
            peer_timeout=PEER_TIMEOUT_SECONDS):
    ours, theirs = Measure(), Measure()
    print(f"{label}")
    try:
        ours.repeat(ours_args, runs)
    except RuntimeError as error:
        print(f"    calvera  failed ({error})")
        return
    print(f"    calvera  {ours.text()}   cpu/wall {statistics.median(ours.cpu) / statistics.median(ours.wall):.2f}")
    if memory_bound_kib is not None:
        peak = max(ours.peak_kib)
        print(f"    memory   {peak} KiB against the bound of {memory_bound_kib} KiB (3 x inflated + 10 MiB): "
              f"{'within' if peak <= memory_bound_kib else 'over'}")
    if theirs_args is None:
        print(f"    {peer_name:8} not installed, no comparison")
        return
    try:
        theirs.repeat(theirs_args, peer_runs, timeout=peer_timeout)
    except RuntimeError as error:
        print(f"    {peer_name:8} failed ({error}), no comparison")
        return
    print(f"    {peer_name:8} {theirs.text()}")
    print(f"    ratio    wall {statistics.median(ours.wall) / statistics.median(theirs.wall):.3f}  "
          f"memory {max(ours.peak_kib) / max(theirs.peak_kib):.3f}")


def pdf_by_workers(label, ours_args, runs, workers):
    """Our PDF conversion again with the process's worker count set to each of `workers`: the
    processor time a conversion costs beside the wall time each count buys."""
    print(f"{label}, by worker count")
    for count in workers:
        env = dict(os.environ, CALVERA_WORKERS=str(count))
        ours = Measure()
        try:
            ours.repeat(ours_args, runs, env=env)
        except RuntimeError as error:
            print(f"    {count:2} workers failed ({error})")
            continue
        print(f"    {count:2} workers {ours.text()}   cpu/wall "
              f"{statistics.median(ours.cpu) / statistics.median(ours.wall):.2f}")


def slowest_against_pandoc(corpus, cli, pandoc, work, runs, peer_runs, count):
    """Every DOCX, ODT and RTF file of the corpus to text, ours beside pandoc; prints the `count`
    files where ours comes closest to (or passes) pandoc's time."""
    rows = []
    for kind in ("docx", "odt", "rtf"):
        folder = os.path.join(corpus, kind)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            ours, theirs = Measure(), Measure()
            try:
                for _ in range(runs + 1):
                    ours.run([cli, "convert", path, os.path.join(work, "out.txt")])
                for _ in range(peer_runs + 1):
                    theirs.run([pandoc, "-f", kind, "-t", "plain", "-o", os.path.join(work, "pandoc.txt"), path],
                               timeout=PEER_TIMEOUT_SECONDS)
            except RuntimeError:
                continue  # one of the two cannot read it, or pandoc gave up
            ratio = statistics.median(ours.wall[1:]) / statistics.median(theirs.wall[1:])
            rows.append((ratio, statistics.median(ours.wall[1:]), statistics.median(theirs.wall[1:]), f"{kind}/{name}"))
    print(f"corpus to text beside pandoc, the {count} slowest of {len(rows)} files")
    for ratio, ours, theirs, label in sorted(rows, reverse=True)[:count]:
        print(f"    ratio {ratio:.3f}  calvera {ours * 1000:7.1f} ms  pandoc {theirs * 1000:7.1f} ms  {label}")


def text_memory_bound_kib(docx):
    """The peak a conversion to text may reach: three times the package's inflated size and 10 MiB,
    the bound convert_text_bench.sh prints."""
    with zipfile.ZipFile(docx) as package:
        inflated = sum(entry.file_size for entry in package.infolist())
    return (3 * inflated + 10 * 1024 * 1024) // 1024


def largest(folder, suffixes, count):
    if not os.path.isdir(folder):
        return []
    files = [os.path.join(folder, name) for name in os.listdir(folder) if name.lower().endswith(suffixes)]
    files = [f for f in files if os.path.isfile(f)]
    return sorted(files, key=os.path.getsize, reverse=True)[:count]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--peer-runs", type=int, default=3)
    parser.add_argument("--latin", default="100,300,1000", help="page counts of the Latin documents")
    parser.add_argument("--arabic", default="150,900", help="page counts of the Arabic documents")
    parser.add_argument("--corpus", default=DEFAULT_CORPUS)
    parser.add_argument("--largest", type=int, default=5, help="corpus files of each kind")
    parser.add_argument("--no-pdf", action="store_true", help="leave out the PDF conversions")
    parser.add_argument("--pdf-workers", default="",
                        help="also run our PDF conversions with each of these worker counts (e.g. 1,4,8)")
    parser.add_argument("--slowest", type=int, default=0,
                        help="also convert every DOCX, ODT and RTF file of the corpus and print the N slowest "
                             "beside pandoc")
    options = parser.parse_args()
    cli = os.path.abspath(options.cli)

    soffice = shutil.which("soffice")
    pandoc = shutil.which("pandoc")
    antiword = shutil.which("antiword")
    with tempfile.TemporaryDirectory(prefix="calvera-peers-") as work:
        profile = "file://" + os.path.join(work, "profile")
        if soffice and not options.no_pdf:
            # LibreOffice's first start sets up its profile; that is not part of a conversion.
            subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--terminate_after_init"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

        generated = []
        for script, sizes in (("latin", options.latin), ("arabic", options.arabic)):
            for pages in (int(p) for p in sizes.split(",") if p):
                docx = os.path.join(work, f"{script}-{pages}.docx")
                command = [sys.executable, GENERATOR, docx, "--paragraphs", str(pages * PARAGRAPHS_PER_PAGE),
                           "--tables", str(max(1, pages // 6)), "--pictures", str(max(1, pages // PAGES_PER_PICTURE))]
                if script == "arabic":
                    command.append("--arabic")
                subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
                generated.append((f"{script}, {pages} pages", docx))

        if not options.no_pdf:
            for label, docx in generated:
                lo_out = os.path.join(work, "lo")
                theirs = ([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                           "--outdir", lo_out, docx] if soffice else None)
                ours = [cli, "convert", docx, os.path.join(work, "out.pdf")]
                compare(f"DOCX to PDF, {label}", ours, theirs, options.runs, options.peer_runs, "soffice",
                        peer_timeout=PDF_PEER_TIMEOUT_SECONDS)
                if options.pdf_workers:
                    pdf_by_workers(f"DOCX to PDF, {label}", ours, options.runs,
                                   [int(n) for n in options.pdf_workers.split(",") if n])

        for label, docx in generated:
            theirs = [pandoc, "-f", "docx", "-t", "plain", "-o", os.path.join(work, "pandoc.txt"), docx] if pandoc else None
            compare(f"DOCX to text, {label}", [cli, "convert", docx, os.path.join(work, "out.txt")], theirs,
                    options.runs, options.peer_runs, "pandoc", memory_bound_kib=text_memory_bound_kib(docx))

        corpus = os.path.abspath(options.corpus)
        if not os.path.isdir(corpus):
            print(f"no corpus at {corpus}: the corpus comparisons are left out")
            return
        for kind, suffixes, reader in (("docx", (".docx",), "docx"), ("odt", (".odt",), "odt"), ("rtf", (".rtf",), "rtf")):
            for path in largest(os.path.join(corpus, kind), suffixes, options.largest):
                theirs = ([pandoc, "-f", reader, "-t", "plain", "-o", os.path.join(work, "pandoc.txt"), path]
                          if pandoc else None)
                compare(f"{kind} to text, {os.path.basename(path)} ({os.path.getsize(path) // 1024} KiB)",
                        [cli, "convert", path, os.path.join(work, "out.txt")], theirs,
                        options.runs, options.peer_runs, "pandoc")
        if options.slowest and pandoc:
            slowest_against_pandoc(corpus, cli, pandoc, work, options.runs, options.peer_runs, options.slowest)
        # The Word 6 and 95 files antiword reads are not ours to read: the largest we convert are compared.
        for path in largest_readable(os.path.join(corpus, "doc"), cli, options.largest):
            # antiword prints to standard output; ours writes the file it is given.
            theirs = [antiword, path] if antiword else None
            compare(f"doc to text, {os.path.basename(path)} ({os.path.getsize(path) // 1024} KiB)",
                    [cli, "convert", path, os.path.join(work, "out.txt")], theirs,
                    options.runs, options.peer_runs, "antiword")


if __name__ == "__main__":
    main()
