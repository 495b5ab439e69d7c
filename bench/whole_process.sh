# The common part of the whole-process benchmark scripts, sourced by them with their own arguments:
#
#     . "$root/bench/whole_process.sh"      (with "$@" still [CALVERA_CLI] [RUNS])
#
# Sets `cli` (default build/release/apps/scribova-cli/calvera-cli) and `runs` (default 5), makes a
# scratch folder `work` removed at exit holding the generated 300-page document `big.docx`, and
# defines time_runs.
cli=${1:-$root/build/release/apps/scribova-cli/calvera-cli}
runs=${2:-5}
if [ ! -x "$cli" ]; then
    echo "no calvera-cli at $cli; build the Release tree first or pass its path" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/docx/make_big_docx.py" "$work/big.docx"

now_ms() { date +%s%N | cut -b1-13; }

# time_runs NAME COMMAND...: runs the command RUNS times after one warm-up run (which fills the page
# cache), then prints the fastest and the median time.
time_runs() {
    name=$1
    shift
    "$@" >/dev/null 2>&1 || { echo "$name: the command failed: $*" >&2; "$@"; exit 1; }
    times=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(now_ms)
        "$@" >/dev/null 2>&1
        end=$(now_ms)
        times="$times $((end - start))"
        i=$((i + 1))
    done
    sorted=$(printf '%s\n' $times | sort -n)
    fastest=$(printf '%s\n' "$sorted" | head -n 1)
    median=$(printf '%s\n' "$sorted" | sed -n "$(((runs + 1) / 2))p")
    printf '%-34s fastest %6s ms   median %6s ms   (%s runs)\n' "$name" "$fastest" "$median" "$runs"
}
