#!/bin/sh
# Writes the MathML pages the reader's tests open: each small Markdown or LaTeX source below becomes
# one HTML page written by pandoc with --mathml. Run from this folder; the sources are kept beside
# the pages so that a page can be regenerated and its expected texts checked against the source.
set -eu
cd "$(dirname "$0")"
for source in *.md *.tex; do
    pandoc --mathml --standalone --metadata title="${source%.*}" -o "${source%.*}.html" "$source"
done
