#!/usr/bin/env python3
"""Writes the order calvera-cli's functions are linked in: the program's own functions that
representative runs reach, those of the first run first.

A conversion runs a few hundred functions, under a megabyte of code, but linked in source order they
lie all over the text segment and every one of them faults in the pages around it. Linked together,
the code a conversion needs sits on a few neighbouring pages and a run reads far less of the
executable (see the `calvera_link_in_order` call in apps/scribova-cli/CMakeLists.txt).

Each run goes under callgrind (valgrind), whose profile names every function that ran. A run's
functions are listed after those of the runs before it, so a short run finds all its code at the
start of the text segment. Within one run the order makes no difference to the pages the run
touches (callgrind does not give the order the functions ran in anyway), so its functions keep their
order in the program as linked, which keeps a source file's functions together and the list the same
from one profile of the same program to the next. The runs, in this order, so
the start-up path that every run takes is packed first and the text conversions before the page
output:

- `--version`;
- a generated one-page DOCX, a 100-page Latin and a 150-page Arabic DOCX (the documents
  peers_bench.py measures) to text;
- a Word 97-2003 file, an OpenDocument text and an RTF file of the corpus to text: of each kind the
  largest below 1 MiB that converts;
- a short generated DOCX to PDF.

    function_order.py CALVERA_CLI CORPUS_DIR OUT

CALVERA_CLI is a release build that keeps its symbol table. OUT gets one mangled name a line.

The list may go stale as the code changes without breaking anything: the linker skips names the
program no longer has, and functions the list does not name keep their usual place after the listed
ones. Run this again after large changes to the conversion paths.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "docx", "make_big_docx.py")
# The generated documents of peers_bench.py: ten paragraphs a page, a table every six pages and a
# picture every five.
GENERATED = (
    ("one-page.docx", ["--paragraphs", "10", "--tables", "0"]),
    ("latin-100.docx", ["--paragraphs", "1000", "--tables", "16", "--pictures", "20"]),
    ("arabic-150.docx", ["--paragraphs", "1500", "--tables", "25", "--pictures", "30", "--arabic"]),
)
PDF_SOURCE = ("short.docx", ["--paragraphs", "60", "--tables", "1", "--pictures", "2"])
CORPUS_KINDS = (".doc", ".odt", ".rtf")
CORPUS_MAX_BYTES = 1 << 20

# A profile line that names a function or an object: "fn=(12) name", or "fn=(12)" once the number
# has been given its name. cfn= and cob= name callees and their objects the same way.
NAMED = re.compile(r"^(c?fn|c?ob)=\((\d+)\)(?: (.*))?$")
# Callgrind tells recursion levels apart with a suffix ("name'2"); the symbol has none.
RECURSION = re.compile(r"'\d+$")


def functions_that_ran(profile, program):
    """The functions of `program` (a real path) that ran, from `profile`, a callgrind output file."""
    names = {"fn": {}, "ob": {}}
    current_object = None
    order = []
    with open(profile, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = NAMED.match(line.rstrip("\n"))
            if not match:
                continue
            kind, number, name = match.groups()
            table = names[kind.lstrip("c")]
            if name is not None:
                table[number] = name
            name = table.get(number)
            if kind == "ob":
                current_object = name
            elif kind == "fn" and name and current_object and os.path.realpath(current_object) == program:
                name = RECURSION.sub("", name)
                if not name.startswith("0x"):
                    order.append(name)
    return order


def addresses(program):
    """The address of each symbol of `program`'s symbol table."""
    listing = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True)
    place = {}
    for line in listing.stdout.splitlines():
        fields = line.split(" ", 2)
        if len(fields) == 3:
            place.setdefault(fields[2], int(fields[0], 16))
    return place


def profile(cli, args, work, index):
    """Runs `cli args` under callgrind; the path of the profile it wrote."""
    out = os.path.join(work, f"run-{index}.callgrind")
    command = ["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={out}", cli] + args
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"function_order.py: {' '.join(args)} failed under callgrind:\n{result.stderr[-2000:]}")
    return out


def corpus_files(cli, corpus, work):
    """Of each kind of CORPUS_KINDS, the largest file of `corpus` below CORPUS_MAX_BYTES that `cli`
    converts to text."""
    found = {kind: [] for kind in CORPUS_KINDS}
    for folder, _, files in os.walk(corpus):
        for name in files:
            kind = os.path.splitext(name)[1].lower()
            path = os.path.join(folder, name)
            if kind in found and os.path.getsize(path) < CORPUS_MAX_BYTES:
                found[kind].append(path)
    chosen = []
    for kind in CORPUS_KINDS:
        for path in sorted(found[kind], key=lambda p: (-os.path.getsize(p), p)):
            trial = subprocess.run([cli, "convert", path, os.path.join(work, "trial.txt")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            if trial.returncode == 0:
                chosen.append(path)
                break
        else:
            sys.exit(f"function_order.py: no {kind} file of {corpus} converts")
    return chosen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("cli", help="a release build of calvera-cli")
    parser.add_argument("corpus", help="the folder of sample documents")
    parser.add_argument("out", help="the list to write")
    options = parser.parse_args()
    cli = os.path.realpath(options.cli)
    if not shutil.which("valgrind"):
        sys.exit("function_order.py: needs valgrind")

    with tempfile.TemporaryDirectory(prefix="calvera-order-") as work:
        documents = {}
        for name, arguments in GENERATED + (PDF_SOURCE,):
            documents[name] = os.path.join(work, name)
            subprocess.run([sys.executable, GENERATOR, documents[name]] + arguments, check=True,
                           stdout=subprocess.DEVNULL)
        text = os.path.join(work, "out.txt")
        runs = [["--version"]]
        runs += [["convert", documents[name], text] for name, _ in GENERATED]
        runs += [["convert", path, text] for path in corpus_files(cli, options.corpus, work)]
        runs.append(["convert", documents[PDF_SOURCE[0]], os.path.join(work, "out.pdf")])

        place = addresses(cli)
        order, seen = [], set()
        for index, args in enumerate(runs):
            print(f"  {' '.join(os.path.basename(a) for a in args)}", file=sys.stderr)
            reached = set(functions_that_ran(profile(cli, args, work, index), cli)) - seen
            seen |= reached
            order += sorted(reached, key=lambda name: (place.get(name, float("inf")), name))

    with open(options.out, "w", encoding="utf-8") as out:
        out.writelines(name + "\n" for name in order)
    print(f"{len(order)} functions written to {options.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
