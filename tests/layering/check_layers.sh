#!/usr/bin/env bash
# Fails when a folder includes one above it. Layers, bottom up:
#   core, platform, data, output, reports and statements, entry, abi, cli
# testing/ (the client builder) may be included only by tests/, bench/, cli/
# and itself. include/ holds only the C header, included without a folder.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

rank() {
  case "$1" in
    core) echo 0 ;; platform) echo 1 ;; data) echo 2 ;; output) echo 3 ;;
    reports | statements) echo 4 ;; entry) echo 5 ;; abi) echo 6 ;; cli) echo 7 ;;
    testing) echo 8 ;; tests | bench) echo 9 ;;
    *) echo -1 ;;
  esac
}

status=0
while IFS= read -r line; do
  file=${line%%:*}
  target=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
  from=${file%%/*}
  to=${target%%/*}
  [ "$to" = "$target" ] && continue  # no folder: a sibling or the C header
  from_rank=$(rank "$from")
  to_rank=$(rank "$to")
  if [ "$to_rank" -lt 0 ]; then
    echo "$file includes $target: no such layer" >&2
    status=1
  elif [ "$to" = testing ] && [ "$from" != tests ] && [ "$from" != bench ] && [ "$from" != cli ] && [ "$from" != testing ]; then
    echo "$file includes $target: test support is only for tests/, bench/ and cli/" >&2
    status=1
  elif [ "$to" != testing ] && [ "$to_rank" -gt "$from_rank" ]; then
    echo "$file ($from) includes $target ($to), a layer above it" >&2
    status=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cc' '*.c' | grep -v '^build' |
         xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' 2>/dev/null)
for f in include/*; do
  [ "$f" = include/qlrpt1.h ] || { echo "$f: include/ holds only the C header" >&2; status=1; }
done
[ $status -eq 0 ] && echo "layers run one way"
exit $status
