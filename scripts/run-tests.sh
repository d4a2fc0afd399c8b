#!/usr/bin/env bash
# Installs what is missing, builds, prepares the data folder and runs every test (the window
# tests under Xvfb when there is no display).
#   scripts/run-tests.sh [CORPUS_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages
build
prepare_data "${1:-}"
ensure_display
echo "== Testing"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600
