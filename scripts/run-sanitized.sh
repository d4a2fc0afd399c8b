#!/usr/bin/env bash
# Builds the tests that need no display with a sanitizer, in a tree of their own, and runs them:
#   scripts/run-sanitized.sh address   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)
#   scripts/run-sanitized.sh thread    ThreadSanitizer (build-tsan)
# The headless tests include the search presenter's tests (fake view, real workers); the address
# step also runs the window tests. The full data
# set is read from build/bin/resources when it was built there (scripts/run-tests.sh does).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
kind=${1:-address}
install_packages
build_sanitized "$kind"
if [ -f "$BIN/resources/pali.sqlite" ] && [ -f "$BIN/resources/p2t_dict.sqlite" ]; then
  export POTHIVAN_FULL_DATA_DIR="$BIN/resources"
fi
# The window tests of the address step need a display (Xvfb when there is none).
[ "$kind" = address ] && ensure_display
run_sanitized "$kind"
