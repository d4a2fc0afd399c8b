#!/usr/bin/env bash
# Shared set-up for a fresh Debian 12 machine (run as root): installs the Debian packages the
# build needs when they are missing, configures and builds into build/.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
BIN="$BUILD/bin"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libwxgtk3.2-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libcurl4-openssl-dev nlohmann-json3-dev libtomlplusplus-dev libpugixml-dev libzip-dev
  libcpp-httplib-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  gettext fonts-thai-tlwg adwaita-icon-theme imagemagick
  xvfb xauth x11-utils
  weasyprint poppler-utils
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  echo "== Building"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}

# The corpus of source texts: the folder given, else ../shared/corpus beside the project.
corpus_dir() {
  local given=${1:-}
  if [ -n "$given" ]; then echo "$given"; return; fi
  if [ -d "$ROOT/../shared/corpus" ]; then (cd "$ROOT/../shared/corpus" && pwd); fi
}

# Writes the data folder beside the program: the full set from the corpus when there is one,
# else the demo set.
prepare_data() {
  local corpus
  corpus=$(corpus_dir "${1:-}")
  if [ -n "$corpus" ] && [ -d "$corpus" ] && "$BIN/pothivan-data" --help 2>&1 | grep -q 'build'; then
    echo "== Building the data set from $corpus"
    "$BIN/pothivan-data" build --corpus "$corpus" --out "$BIN/resources"
  else
    echo "== Writing the demo data set"
    "$BIN/pothivan-data" demo --out "$BIN/resources"
  fi
}

# Starts Xvfb when there is no display; sets DISPLAY.
ensure_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=99
    while [ -e "/tmp/.X${n}-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
  fi
}
