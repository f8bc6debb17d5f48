#!/usr/bin/env bash
# The month-end pack's scaling: N demo-size clients (default 1,000), every
# report, text output, packed on two cores and on all of them. The sum of the
# single runs is the sum of the reports' own times in a one-worker pack (each
# report timed in its process, as a single in-process run); the goal is a
# two-core pack within 1.2 times half that sum, and an all-core pack at 0.8
# of the cores or better.
#
#   bench/pack_scaling.sh [BUILD_DIR] [CLIENTS]
set -euo pipefail
build=${1:-build}
clients=${2:-1000}
ledgerly=$(realpath "$build/ledgerly")
work=$(mktemp -d "${TMPDIR:-/tmp}/ledgerly-pack-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

"$ledgerly" demo "$work/demo" >/dev/null
cp "$work/demo/QLCONFIG.F1" "$work/"
# A copy of the clients for each pack, made before any is timed: the journal
# and the ledger write back, each pack starts from the same books, and no
# pack runs beside the deletion of another's files.
for name in one two all; do
  mkdir -p "$work/clients-$name"
  for i in $(seq -w 1 "$clients"); do cp -r "$work/demo" "$work/clients-$name/client$i"; done
done
sync

# jobs: the pack's --jobs, else the cores it may use.
pack() {  # pack NAME COMMAND...: the pack's wall time in seconds
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  (cd "$work" && LEDGERLY_TODAY=2026-12-01 "$@" "$ledgerly" pack --all "clients-$name" --out "out-$name" --format text \
    --account 1010 --quiet ${jobs:+--jobs "$jobs"} >/dev/null) || [ $? -eq 3 ]
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

single=$(jobs=1 pack one env)
sum_ms=$(python3 -c 'import json,sys; print(sum(json.loads(l)["ms"] for l in open(sys.argv[1])))' "$work/out-one/pack.jsonl")
two=$(pack two taskset -c 0,1 env)
all=$(pack all env)
python3 - "$clients" "$cores" "$sum_ms" "$single" "$two" "$all" <<'PY'
import sys
clients, cores = int(sys.argv[1]), int(sys.argv[2])
sum_s = float(sys.argv[3]) / 1000
one, two, allc = map(float, sys.argv[4:7])
print(f"clients {clients}, reports {clients * 8}, cores {cores}")
print(f"sum of single runs        {sum_s:8.2f} s")
print(f"one-worker pack           {one:8.2f} s")
print(f"2-core pack (taskset 0,1) {two:8.2f} s   ratio to sum/2: {two / (sum_s / 2):.2f} (goal <= 1.2)")
print(f"{cores}-core pack              {allc:8.2f} s   scaling: {sum_s / allc:.2f} of {cores} cores = {sum_s / allc / cores:.2f} (goal >= 0.8)")
PY
