#!/usr/bin/env python3
"""One page of a long document as a picture, whole process: `calvera-cli render FILE --page N`
beside `pdftoppm` drawing the same page of a PDF made beforehand, at the same resolution, for the
first page, a middle one and the last. The layout stops at the asked page where no page before it
shows page counts, so the first page should cost a fraction of the last.

    render_page_bench.py CALVERA_CLI [--pages 150] [--runs 5]

Build calvera-cli in a release configuration first.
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
PARAGRAPHS_PER_PAGE = 10
# Our default scale is 2 pixels a point: 144 dots an inch.
RESOLUTION = 144


def median_wall(args, runs):
    times = []
    for _ in range(runs + 1):  # the first run warms the page cache and is not counted
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times[1:])


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    raise RuntimeError("pdfinfo gave no page count")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli")
    parser.add_argument("--pages", type=int, default=150)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if not shutil.which("pdftoppm"):
        sys.exit("pdftoppm is not installed")
    cli = os.path.abspath(options.cli)
    with tempfile.TemporaryDirectory(prefix="calvera-render-") as work:
        docx = os.path.join(work, "doc.docx")
        pdf = os.path.join(work, "doc.pdf")
        subprocess.run([sys.executable, GENERATOR, docx, "--paragraphs", str(options.pages * PARAGRAPHS_PER_PAGE),
                        "--tables", str(max(1, options.pages // 6))], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([cli, "convert", docx, pdf], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pages = page_count(pdf)
        print(f"{pages} pages, {RESOLUTION} dpi, median of {options.runs}")
        for page in (1, (pages + 1) // 2, pages):
            ours = median_wall([cli, "render", docx, os.path.join(work, "ours.png"), "--page", str(page)], options.runs)
            theirs = median_wall(["pdftoppm", "-png", "-r", str(RESOLUTION), "-f", str(page), "-l", str(page), pdf,
                                  os.path.join(work, "theirs")], options.runs)
            print(f"page {page:4}: calvera {ours * 1000:7.1f} ms  pdftoppm {theirs * 1000:7.1f} ms  "
                  f"ratio {ours / theirs:.2f}")


if __name__ == "__main__":
    main()
