#!/bin/sh
# Times our reader against Python's json module on the same 50 MB file, in one run.
# Usage: bench/json/compare_python.sh path/to/bench_json
set -eu
bench=${1:?path to the bench_json binary}
file=$(mktemp --suffix=.json)
trap 'rm -f "$file"' EXIT
"$bench" --write-input "$file"
size=$(stat -c %s "$file")
echo "input: $size bytes"
python3 - "$file" <<'PY'
import json, sys, time
path = sys.argv[1]
best = None
for _ in range(3):
    with open(path, "rb") as f:
        start = time.perf_counter()
        json.load(f)
        took = time.perf_counter() - start
    best = took if best is None else min(best, took)
size = len(open(path, "rb").read())
print(f"python3 json.load: {best * 1000:.0f} ms, {size / best / 1e6:.0f} MB/s")
PY
CALVERA_JSON_BENCH_FILE="$file" "$bench" --benchmark_filter='TokenizeAndSkip|ReadValueTree' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'mean|Benchmark'
