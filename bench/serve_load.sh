#!/usr/bin/env bash
# ledgerly serve under 200 requests at once over 20 demo clients (views and
# CSV/JSON downloads of four reports, and a month-end pack among them),
# against 200 `ledgerly export` processes started as many at once: the
# latency percentiles and the requests per second of each. The same run
# checks every answer against the export run alone (tests/web/load_test.py).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-3}"
for _ in $(seq "$runs"); do
  /usr/bin/python3 "$here/tests/web/load_test.py" "$build/ledgerly" --figures 2>&1 | grep -E "at once +p50"
done
