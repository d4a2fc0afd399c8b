#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors), checks the layout, the names and the
# window texts, prepares the data folder (the full set once per run when the corpus is there) and
# runs every test (the window tests under Xvfb when there is no display), then builds the headless
# tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs them.
#   scripts/run-tests.sh [CORPUS_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
CORPUS_ARG=${1:-}
install_packages "${TEST_PACKAGES[@]}"
build
check_layout
check_names
check_texts
prepare_data "${1:-}"
ensure_display
echo "== Testing"
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# The headless tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
build_sanitized address
run_sanitized address
