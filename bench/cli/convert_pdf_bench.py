#!/usr/bin/env python3
"""Whole-process conversion of the generated 300-page report to PDF: `calvera-cli convert` beside
LibreOffice's `soffice --headless --convert-to pdf` of the same file, in the same run, so both
figures come from one machine state. Prints the wall times (best and median) and the page counts,
and, when valgrind is installed, the instructions one conversion of ours takes (callgrind's count,
which the load of a shared machine does not move).

    convert_pdf_bench.py CALVERA_CLI [--runs N] [--soffice-runs N] [--paragraphs N] [--instructions]
                         [--baseline OTHER_CLI] [--keep PDF]

--baseline times a second build (an earlier commit's) in turns with the first, so that a change is
measured against what it replaces under the same load; --soffice-runs 0 leaves LibreOffice out.

Build calvera-cli in a release configuration first; a debug or sanitizer build measures the wrong
thing. LibreOffice runs with a profile of its own in a temporary folder, started once before the
timed runs so that its first-start set-up is not counted.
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


def timed(args, **kwargs):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


def page_count(pdf):
    try:
        out = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return None


def instructions(args):
    """Callgrind's instruction count of one run, every thread included; None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + args,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    for line in run.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    return None


def report(name, times, pdf):
    print(f"{name:>10}: best {min(times):.3f} s, median {statistics.median(times):.3f} s "
          f"over {len(times)} runs, {page_count(pdf)} pages, {os.path.getsize(pdf)} bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--baseline", metavar="OTHER_CLI", default=None,
                        help="another calvera-cli to time in turns with the first")
    parser.add_argument("--keep", metavar="PDF", default=None,
                        help="copy our last converted file here, to compare it with another build's")
    parser.add_argument("--soffice-runs", type=int, default=3)
    parser.add_argument("--paragraphs", type=int, default=None)
    parser.add_argument("--instructions", action="store_true",
                        help="also count the instructions of one conversion under callgrind (slow)")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="calvera-pdf-bench-") as work:
        docx = os.path.join(work, "report.docx")
        generate = [sys.executable, GENERATOR, docx]
        if options.paragraphs:
            generate += ["--paragraphs", str(options.paragraphs)]
        subprocess.run(generate, check=True)

        ours = os.path.join(work, "calvera.pdf")
        theirs = os.path.join(work, "baseline.pdf")
        times, baseline_times = [], []
        for _ in range(options.runs):
            times.append(timed([options.cli, "convert", docx, ours]))
            if options.baseline:
                baseline_times.append(timed([options.baseline, "convert", docx, theirs]))
        report("calvera", times, ours)
        if options.baseline:
            report("baseline", baseline_times, theirs)
        if options.keep:
            shutil.copyfile(ours, options.keep)
        if options.instructions:
            count = instructions([options.cli, "convert", docx, ours])
            if count is not None:
                print(f"   calvera: {count:,} instructions for one conversion")

        if options.soffice_runs <= 0:
            print("   soffice: no runs asked for, no comparison")
            return
        soffice = shutil.which("soffice")
        if not soffice:
            print("   soffice: not installed, no comparison")
            return
        profile = "file://" + os.path.join(work, "profile")
        out_dir = os.path.join(work, "lo")
        command = [soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                   "--outdir", out_dir, docx]
        timed(command)
        times = [timed(command) for _ in range(options.soffice_runs)]
        report("soffice", times, os.path.join(out_dir, "report.pdf"))


if __name__ == "__main__":
    main()
