#!/usr/bin/env python3
"""Writes a LaTeX source of about 1 MB: sections, styled paragraphs with inline and display
mathematics, nested lists, tables and verbatim blocks, in a fixed order (no randomness)."""
import sys

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()


def paragraph(n):
    words = [WORDS[(n * 7 + i) % len(WORDS)] for i in range(60)]
    words[5] = "\\textbf{" + words[5] + "}"
    words[11] = "\\emph{" + words[11] + "}"
    words[17] = "$x_{%d}^2 + \\frac{a}{b}$" % n
    words[23] = "\\texttt{" + words[23] + "}"
    words[29] = "\\cite{key%d}" % n
    return " ".join(words) + ".\n\n"


def main():
    target = 1024 * 1024
    out = ["\\documentclass{article}\n\\usepackage{amsmath}\n\\title{Generated}\n\\author{Bench}\n"
           "\\begin{document}\n\\maketitle\n"]
    size = len(out[0])
    n = 0
    while size < target:
        parts = ["\\section{Section %d}\\label{sec%d}\n" % (n, n), paragraph(n), paragraph(n + 1),
                 "\\begin{itemize}\n\\item one %d\n\\begin{enumerate}\\item inner\\item more\\end{enumerate}\n"
                 "\\item two\n\\end{itemize}\n" % n,
                 "\\[ \\sum_{i=1}^{n} i^2 = \\frac{n(n+1)(2n+1)}{6} \\]\n",
                 "\\begin{tabular}{|l|c|r|}\\hline a & \\multicolumn{2}{c|}{b} \\\\ \\hline c & d & e \\\\ "
                 "\\hline\\end{tabular}\n\n",
                 "\\begin{verbatim}\nint main() { return %d; }\n\\end{verbatim}\n" % n,
                 paragraph(n + 2)]
        for part in parts:
            out.append(part)
            size += len(part)
        n += 1
    out.append("\\end{document}\n")
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
