#!/usr/bin/env bash
# Runs the window tests and the tests that start or kill processes ROUNDS times on a quiet machine,
# then ROUNDS times with every core kept busy by other processes, on a display of their own with a
# window manager, and prints each test that failed with how often:
#   scripts/flake-check.sh [ROUNDS] [BUILD_TYPE]
# ROUNDS defaults to 10 (the loaded rounds: half as many, at least one); BUILD_TYPE to
# RelWithDebInfo (the test command's build, in build/), or Release (in build-release/). Pin it to
# fewer cores with taskset: `taskset -c 0,1 scripts/flake-check.sh` (the load then runs on those).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
rounds=${1:-10}
type=${2:-RelWithDebInfo}
loaded_rounds=$(((rounds + 1) / 2))
case "$type" in
  RelWithDebInfo) ;;
  Release) BUILD="$ROOT/build-release" BIN="$ROOT/build-release/bin" ;;
  *) echo "flake-check: the build type is RelWithDebInfo or Release (got $type)" >&2; exit 2 ;;
esac
install_packages "${TEST_PACKAGES[@]}"
[ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPOTHIVAN_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
prepare_data "${CORPUS:-}"
# A display of its own, whatever DISPLAY the caller has.
unset DISPLAY
ensure_display

# The tests that start, stop or kill other processes (the window tests are labelled gui).
PROCESS_TESTS='^(cli_|Cli|ServiceEndToEnd\.|ServiceProgram\.|WebAuthn\.|setup_fresh_machine$|Deadlines\.|PatchChain\.|CheckAndApply\.|HostilePatches\.|Leftovers\.|ApplyWhileReading\.)'
failures=$(mktemp)
trap 'kill ${LOAD_PIDS:-} ${WM_PID:-} ${XVFB_PID:-} 2>/dev/null || true; rm -f "$failures"' EXIT

# One round: every selected test once; the names of those that failed go to the tally.
round() {
  local label=$1 log
  log=$(mktemp)
  (cd "$BUILD" && ctest -L gui --timeout 600 --repeat until-fail:1 >"$log" 2>&1) || true
  (cd "$BUILD" && ctest -LE gui -R "$PROCESS_TESTS" -j "$(nproc)" --timeout 600 --repeat until-fail:1 >>"$log" 2>&1) || true
  # ctest's closing list of failures, "	152 - Name (Failed)" (not its list of skipped tests).
  awk '/^The following tests FAILED:/ {list = 1; next} /^[^[:space:]]/ {list = 0}
       list && / - / {sub(/^[[:space:]]*[0-9]+ - /, ""); sub(/ \(.*\)$/, ""); print}' "$log" |
    sed "s/^/$label /" >>"$failures"
  echo "   $(grep -E 'tests passed|tests failed' "$log" | tr '\n' ' ')"
  rm -f "$log"
}

echo "== $rounds quiet rounds on $(nproc) cores ($type)"
for r in $(seq "$rounds"); do
  echo "-- quiet round $r"
  round quiet
done

echo "== $loaded_rounds rounds with every core busy"
LOAD_PIDS=""
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  LOAD_PIDS="$LOAD_PIDS $!"
done
for r in $(seq "$loaded_rounds"); do
  echo "-- loaded round $r"
  round loaded
done
kill $LOAD_PIDS 2>/dev/null || true
LOAD_PIDS=""

echo "== Failures (rounds: $rounds quiet, $loaded_rounds loaded)"
if [ ! -s "$failures" ]; then
  echo "none"
  exit 0
fi
sort "$failures" | uniq -c | awk '{printf "%s %s: failed %d time(s)\n", $2, $3, $1}'
exit 1
