#!/bin/sh
# Times the whole `calvera-cli convert` process from a generated 120-page DOCX to plain text with
# hyperfine, beside `pandoc -t plain` of the same file and the program's bare start-up
# (`calvera-cli --version`) in the same run, then measures the conversion's peak memory beside the
# package's inflated size. Use a Release build; a sanitizer build measures the sanitizer.
#
#     bench/cli/convert_text_bench.sh [CALVERA_CLI] [RUNS]
#
# CALVERA_CLI defaults to build/release/apps/scribova-cli/calvera-cli; RUNS to 30. Needs hyperfine;
# pandoc is timed when it is installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cli=${1:-$root/build/release/apps/scribova-cli/calvera-cli}
runs=${2:-30}
if [ ! -x "$cli" ]; then
    echo "no calvera-cli at $cli; build the Release tree first or pass its path" >&2
    exit 2
fi
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# About ten paragraphs a page, as the 300-page document has.
python3 "$root/bench/docx/make_big_docx.py" "$work/p120.docx" --paragraphs 1200 --tables 20
inflated=$(python3 -c 'import sys, zipfile; print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()))' "$work/p120.docx")
echo "document: $(wc -c <"$work/p120.docx") bytes, $inflated bytes inflated"

set -- "$cli --version" "$cli convert $work/p120.docx $work/out.txt"
if command -v pandoc >/dev/null; then
    set -- "$@" "pandoc -t plain $work/p120.docx -o $work/pandoc.txt"
fi
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" "$@" >/dev/null
python3 - "$work/times.json" "$work/" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%-60s median %7.1f ms   min %7.1f ms   (%d runs)" % (
        r["command"].replace(sys.argv[2], ""), r["median"] * 1000, r["min"] * 1000, len(r["times"])))
PY

# The resident size of the bare start-up is mostly the mapped shared libraries; the conversion's own
# memory is what it adds to that.
base_kb=$(/usr/bin/time -f %M "$cli" --version 2>&1 >/dev/null | tail -n 1)
peak_kb=$(/usr/bin/time -f %M "$cli" convert "$work/p120.docx" "$work/out.txt" 2>&1 >/dev/null | tail -n 1)
limit_kb=$(((3 * inflated + 10 * 1024 * 1024) / 1024))
echo "peak resident size: conversion $peak_kb KiB, start-up alone $base_kb KiB, added $((peak_kb - base_kb)) KiB" \
    "(bound: 3 x inflated + 10 MiB = $limit_kb KiB)"
