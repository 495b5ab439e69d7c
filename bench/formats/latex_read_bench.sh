#!/bin/sh
# Reading a generated 1 MB LaTeX source, whole process, beside pandoc reading the same file:
#
#     bench/formats/latex_read_bench.sh [CALVERA_CLI] [RUNS]
#
# The target: calvera-cli takes no longer than pandoc -f latex -t native divided by 20.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build/release/apps/scribova-cli/calvera-cli}
runs=${2:-5}
if [ ! -x "$cli" ]; then
    echo "no calvera-cli at $cli; build the Release tree first or pass its path" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/formats/make_big_latex.py" "$work/big.tex"
echo "source: $(wc -c <"$work/big.tex") bytes"

now_ms() { date +%s%N | cut -b1-13; }

# median_ms COMMAND...: one warm-up run, then the median of RUNS runs, in milliseconds.
median_ms() {
    "$@" >/dev/null 2>&1 || { echo "the command failed: $*" >&2; exit 1; }
    times=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(now_ms)
        "$@" >/dev/null 2>&1
        end=$(now_ms)
        times="$times $((end - start))"
        i=$((i + 1))
    done
    printf '%s\n' $times | sort -n | sed -n "$(((runs + 1) / 2))p"
}

ours=$(median_ms "$cli" text "$work/big.tex")
echo "calvera-cli text big.tex            median ${ours} ms"
if command -v pandoc >/dev/null 2>&1; then
    theirs=$(median_ms pandoc -f latex -t native -o "$work/native.txt" "$work/big.tex")
    echo "pandoc -f latex -t native big.tex   median ${theirs} ms"
    echo "target: ${ours} ms <= $((theirs / 20)) ms (pandoc / 20)"
else
    echo "pandoc is not installed; no comparison"
fi
