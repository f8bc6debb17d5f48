#!/usr/bin/env bash
# Tries each way around the layers in a scratch copy of the tree and fails
# unless the layering check or the build catches it:
#   a. an angle-bracket include of a report in core/
#   b. an include of a report through a macro in core/
#   c. a call from core/ into a report, declared by hand instead of included
#      (no include to read: only the core layer's link check can see it)
#   d. a report including the Linux platform, or its layer linking it
#   e. #include_next and #import of a report in core/, which no reading of
#      the text takes for an include: the compiler's dependency records of
#      the scratch copy's build show them
# Arguments: the source tree, a scratch folder (emptied first) and the
# reports layer's library of the build, which must define the function the
# call in (c) names.
set -uo pipefail
src=$(cd "${1:?source tree}" && pwd)
scratch=${2:?scratch folder}
reports_lib=${3:?reports library}
copy=$scratch/src
build=$scratch/build
check=$src/tests/layering/check_layers.sh

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$copy"
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
  (cd "$src" && git ls-files -co --exclude-standard | grep -v '^build' |
    while IFS= read -r f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$copy") || fail "cannot copy the tree"
else
  tar -C "$src" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$copy" -xf - || fail "cannot copy the tree"
fi

"$check" "$copy" >/dev/null 2>&1 || fail "the untouched copy does not pass the layering check"

# An escape caught by the layering check: append $2 to file $1, expect the
# check to fail naming that file, then put the file back.
caught_by_check() {
  local name=$1 file=$2 text=$3 out
  cp "$copy/$file" "$scratch/saved"
  printf '%b\n' "$text" >>"$copy/$file"
  if out=$("$check" "$copy" 2>&1); then
    fail "$name: the layering check passes"
  fi
  grep -q "^$file:" <<<"$out" || fail "$name: the layering check fails, but not on $file: $out"
  cp "$scratch/saved" "$copy/$file"
  echo "caught: $name"
}

caught_by_check "angle-bracket include upward" core/rounding.cc '#include <reports/balances/trial_balance.h>'
caught_by_check "include through a macro" core/rounding.cc \
  '#define LEDGERLY_ESCAPE "reports/balances/trial_balance.h"\n#include LEDGERLY_ESCAPE'
caught_by_check "report including the Linux platform" reports/balances/trial_balance.cc '#include "platform/linux_platform.h"'
cp "$copy/CMakeLists.txt" "$scratch/saved"
sed -i 's/^ledgerly_layer(reports DEPENDS /ledgerly_layer(reports DEPENDS platform /' "$copy/CMakeLists.txt"
grep -q '^ledgerly_layer(reports DEPENDS platform ' "$copy/CMakeLists.txt" || fail "no reports layer line to change"
"$check" "$copy" >/dev/null 2>&1 && fail "reports linking the Linux platform: the layering check passes"
cp "$scratch/saved" "$copy/CMakeLists.txt"
echo "caught: reports linking the Linux platform"

# The call needs a build: only the core layer and its link check, in the
# scratch copy's own build folder.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$copy" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=None -DLEDGERLY_BENCH=OFF \
  -DCMAKE_CXX_COMPILER="${CXX:-c++}" -DCMAKE_C_COMPILER="${CC:-cc}" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "the scratch copy does not configure"; }
cmake --build "$build" --target ledgerly_core_links -j 4 >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log" >&2; fail "the untouched core layer does not link on its own"; }

# An escape only the compiler's records show: append $3 to file $2, build
# its layer's objects, expect the check given the build to fail naming the
# file; then put the file back.
caught_by_compiler() {
  local name=$1 file=$2 text=$3 out
  cp "$copy/$file" "$scratch/saved"
  printf '%b\n' "$text" >>"$copy/$file"
  "$check" "$copy" >/dev/null 2>&1 || fail "$name: the text of the include was expected to pass (only the compiler sees it)"
  cmake --build "$build" --target ledgerly_core -j 4 >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log" >&2; fail "$name: the scratch copy does not build"; }
  if out=$("$check" "$copy" "$build" 2>&1); then
    fail "$name: the layering check of the build passes"
  fi
  grep -q "^$file: the compiler read reports/balances/trial_balance.h" <<<"$out" ||
    fail "$name: the layering check fails, but not on $file: $out"
  cp "$scratch/saved" "$copy/$file"
  echo "caught: $name"
}

"$check" "$copy" "$build" >/dev/null 2>&1 || fail "the untouched build does not pass the layering check"
caught_by_compiler "#include_next of a report" core/rounding.cc '#include_next <reports/balances/trial_balance.h>'
caught_by_compiler "#import of a report" core/rounding.cc '#import "reports/balances/trial_balance.h"'

cat >"$copy/core/escape_call.cc" <<'EOF'
#include <string>

namespace qlrpt {

class RunContext;
void TRIALBALANCE(RunContext& ctx, std::string& clientId, std::string& outMode);

void run_trial_balance_from_core(RunContext& ctx) {
  std::string client;
  std::string mode = "S";
  TRIALBALANCE(ctx, client, mode);
}

}  // namespace qlrpt
EOF
"$check" "$copy" >/dev/null 2>&1 || fail "forward-declared call: the layering check was expected to pass (it has no include to read)"
if cmake --build "$build" --target ledgerly_core_links -j 4 >"$scratch/build.log" 2>&1; then
  fail "forward-declared call: the core layer still links on its own"
fi
grep -q "undefined reference to .qlrpt::TRIALBALANCE" "$scratch/build.log" ||
  { cat "$scratch/build.log" >&2; fail "forward-declared call: the build fails for another reason"; }
# The declaration names the report's real function, so it is the layer's
# link that refuses it, not a typo.
nm -C --defined-only "$reports_lib" 2>/dev/null | grep ' T qlrpt::TRIALBALANCE(' >/dev/null ||
  fail "forward-declared call: $reports_lib does not define qlrpt::TRIALBALANCE"
echo "caught: forward-declared call into a report"

rm -rf "$scratch"
