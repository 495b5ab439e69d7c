#!/bin/sh
# Times the whole `calvera-cli convert` process from the generated 300-page document saved as RTF
# (3,000 paragraphs, 50 tables, 20 PNG pictures written as hex) to plain text, beside LibreOffice's
# `soffice --headless --convert-to txt:Text` of the same file and the program's bare start-up
# (`calvera-cli --version`). Wall times swing on a loaded machine, so the processor time of each
# and, when valgrind is installed, the instruction counts of ours are given too. Use a Release build.
#
#     bench/cli/convert_rtf_text_bench.sh [CALVERA_CLI] [RUNS]
#
# CALVERA_CLI defaults to build/release/apps/scribova-cli/calvera-cli; RUNS to 20 (LibreOffice runs
# three times: it takes seconds). Needs hyperfine; soffice is timed when it is installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cli=${1:-$root/build/release/apps/scribova-cli/calvera-cli}
runs=${2:-20}
if [ ! -x "$cli" ]; then
    echo "no calvera-cli at $cli; build the Release tree first or pass its path" >&2
    exit 2
fi
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/docx/make_big_docx.py" "$work/big.docx" --pictures 20
"$cli" convert "$work/big.docx" "$work/big.rtf" >/dev/null 2>&1
echo "document: $(wc -c <"$work/big.rtf") bytes of RTF, $(grep -c pngblip "$work/big.rtf") pictures"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

report() {
    python3 - "$1" "$work/" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%-58s median %8.1f ms   min %8.1f ms   user+sys %8.1f ms   (%d runs)" % (
        r["command"].replace(sys.argv[2], ""), r["median"] * 1000, r["min"] * 1000,
        (r["user"] + r["system"]) * 1000, len(r["times"])))
PY
}

hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/ours.json" \
    "$cli --version" "$cli convert $work/big.rtf $work/ours.txt" >/dev/null
report "$work/ours.json"
if command -v soffice >/dev/null; then
    # A profile of its own, so that a running LibreOffice or a first-start wizard does not interfere.
    profile="-env:UserInstallation=file://$work/lo-profile"
    hyperfine -N --warmup 1 --runs 3 --export-json "$work/lo.json" \
        "soffice $profile --headless --convert-to txt:Text --outdir $work/lo $work/big.rtf" >/dev/null
    report "$work/lo.json"
    python3 - "$work/ours.json" "$work/lo.json" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))["results"][1]
lo = json.load(open(sys.argv[2]))["results"][0]
print("LibreOffice / calvera-cli: %.1fx by median wall time, %.1fx by processor time" % (
    lo["median"] / ours["median"], (lo["user"] + lo["system"]) / (ours["user"] + ours["system"])))
PY
fi
if command -v valgrind >/dev/null; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
    }
    echo "instructions: --version $(instructions "$cli" --version)," \
        "convert big.rtf to text $(instructions "$cli" convert "$work/big.rtf" "$work/ours.txt")"
fi
