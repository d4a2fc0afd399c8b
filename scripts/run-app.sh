#!/usr/bin/env bash
# Installs what is missing, builds, prepares the data folder and starts Pothivan.
#   scripts/run-app.sh [CORPUS_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
CORPUS_ARG=${1:-}
install_packages
build
prepare_data "${1:-}"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display (DISPLAY is not set): start Pothivan from a desktop session." >&2
  exit 1
fi
exec "$BIN/pothivan"
