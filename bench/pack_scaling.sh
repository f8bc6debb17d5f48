#!/usr/bin/env bash
# The month-end pack's scaling: N demo-size clients (default 1,000), every
# report, text output, packed on two cores and on all of them. The sum of the
# single runs is the sum of the reports' own times in a one-worker pack (each
# report timed in its process, as a single in-process run); the goal is a
# two-core pack within 1.2 times half that sum, and an all-core pack at 0.8
# of the cores or better.
#
# The file-creation floor is what the pack asks of the file system, without
# the reports: for each client a directory of outputs and nine files, each
# written under a temporary name and renamed (eight outputs and the ledger's
# year-to-date file), by one process, on two cores and on all of them. Where
# the floor does not scale, neither can the pack: file creation on ext4
# without a journal checks each free inode for a recent deletion under one
# lock of the whole disk. TMPDIR=/dev/shm measures without the disk.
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

floor() {  # floor NAME PROCESSES COMMAND...: the file-creation floor's wall time in seconds
  local name=$1 procs=$2
  shift 2
  "$@" python3 - "$work/floor-$name" "$clients" "$procs" <<'PY'
import os, sys, time
root, clients, procs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.mkdir(root)
bytes_ = b"x" * 4096
start = time.monotonic()
for k in range(procs):
    if os.fork() == 0:
        for c in range(k, clients, procs):
            d = f"{root}/client{c:04d}"
            os.mkdir(d)
            for n in range(9):
                t, f = f"{d}/.part-{os.getpid()}-{n}", f"{d}/out{n}"
                fd = os.open(t, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.write(fd, bytes_)
                os.close(fd)
                os.rename(t, f)
        os._exit(0)
for _ in range(procs):
    os.wait()
print(f"{time.monotonic() - start:.3f}")
PY
}

floor_one=$(floor one 1 env)
floor_two=$(floor two 2 taskset -c 0,1)
floor_all=$(floor all "$cores" env)
single=$(jobs=1 pack one env)
sum_ms=$(python3 -c 'import json,sys; print(sum(json.loads(l)["ms"] for l in open(sys.argv[1])))' "$work/out-one/pack.jsonl")
two=$(pack two taskset -c 0,1 env)
all=$(pack all env)
python3 - "$clients" "$cores" "$sum_ms" "$single" "$two" "$all" "$floor_one" "$floor_two" "$floor_all" <<'PY'
import sys
clients, cores = int(sys.argv[1]), int(sys.argv[2])
sum_s = float(sys.argv[3]) / 1000
one, two, allc, f_one, f_two, f_all = map(float, sys.argv[4:10])
print(f"clients {clients}, reports {clients * 8}, cores {cores}")
print(f"sum of single runs        {sum_s:8.2f} s")
print(f"one-worker pack           {one:8.2f} s")
print(f"2-core pack (taskset 0,1) {two:8.2f} s   ratio to sum/2: {two / (sum_s / 2):.2f} (goal <= 1.2)")
print(f"{cores}-core pack              {allc:8.2f} s   scaling: {sum_s / allc:.2f} of {cores} cores = {sum_s / allc / cores:.2f} (goal >= 0.8)")
print(f"file-creation floor       {f_one:8.3f} s on one process, {f_two:.3f} s on 2 cores ({f_one / f_two:.2f} of 2), "
      f"{f_all:.3f} s on {cores} ({f_one / f_all / cores:.2f} of the cores)")
PY
