#!/bin/sh
# Reading the generated 350-page Word 97-2003 document: `read_doc` beside its floor (opening the
# compound file, reading the three streams, decoding the main text through the piece table with
# the current piece and character run kept) and beside antiword's text extraction of the same
# file, all in one run. Wall times swing on a loaded machine, so the instruction counts of
# `read_doc` and of the floor are given too when valgrind is installed. Use a Release build.
#
#     bench/docbin/read_doc_bench.sh [BENCH_BINARY] [RUNS]
#
# BENCH_BINARY defaults to build/release/bench/docbin/bench_docbin_read; it makes the document
# with soffice on its first run and keeps it in its build folder. RUNS (default 20) is for antiword
# (needs hyperfine; scripts/setup installs both).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bench=${1:-$root/build/release/bench/docbin/bench_docbin_read}
runs=${2:-20}
if [ ! -x "$bench" ]; then
    echo "no benchmark at $bench; build the Release tree with -DCALVERA_BENCH=ON first or pass its path" >&2
    exit 2
fi
doc=$(cd "$(dirname "$bench")/../.." && pwd)/bench-docbin/big.doc
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "document: $(wc -c <"$doc") bytes"

if command -v antiword >/dev/null && command -v hyperfine >/dev/null; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/antiword.json" "antiword -m UTF-8.txt $doc" >/dev/null
    python3 - "$work/antiword.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print("antiword (whole process)   median %8.1f ms   min %8.1f ms   user+sys %8.1f ms   (%d runs)" % (
    r["median"] * 1000, r["min"] * 1000, (r["user"] + r["system"]) * 1000, len(r["times"])))
PY
else
    echo "antiword or hyperfine is missing (scripts/setup installs them)"
fi

if command -v valgrind >/dev/null; then
    # One iteration of each; the count covers the named function and what it calls.
    count() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="$2" \
            "$bench" --benchmark_filter="$1" --benchmark_min_time=0 2>&1 >/dev/null |
            sed -n 's/.*Collected : //p'
    }
    floor=$(count 'BM_StreamsAndTextFloor$' '*streams_and_text_floor*')
    ours=$(count 'BM_ReadDoc$' 'calvera::docbin::read_doc(*')
    python3 - "$floor" "$ours" <<'PY'
import sys
floor, ours = int(sys.argv[1]), int(sys.argv[2])
print("instructions: read_doc %.1f M, floor %.1f M, ratio %.2f" % (ours / 1e6, floor / 1e6, ours / floor))
PY
fi
