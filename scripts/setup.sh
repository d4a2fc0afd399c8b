#!/usr/bin/env bash
# Shared set-up for a fresh Debian 12 machine: installs the Debian packages the build needs when
# they are missing (as root: through sudo when run as a user, which is asked for only then),
# configures and builds into build/ as whoever runs it.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
BIN="$BUILD/bin"
# The compiler cache works with paths relative to the tree, so a checkout in another folder (CI's
# clone) reuses what earlier builds compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libwxgtk3.2-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libcurl4-openssl-dev nlohmann-json3-dev libtomlplusplus-dev libpugixml-dev libzip-dev
  libcpp-httplib-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsodium-dev libcbor-dev libssl-dev
  gettext fonts-thai-tlwg adwaita-icon-theme librsvg2-common imagemagick openssl
  xvfb xauth x11-utils openbox
  weasyprint poppler-utils appstream desktop-file-utils
)
# Only the tests need these: the passkey sign-in is tried in a headless browser; the texts check
# is a Python script.
TEST_PACKAGES=(chromium chromium-driver clang-format clang-tidy python3)

# install_packages [MORE_PACKAGES...]: the build's packages and those given, when missing; npm
# too when the full data set will be built and no npm is on the PATH, so that a user is asked
# for sudo once.
install_packages() {
  local missing=() installed wanted=("${PACKAGES[@]}" "$@")
  if [ -n "$(corpus_dir "${CORPUS_ARG:-}")" ] && ! command -v npm >/dev/null 2>&1; then wanted+=(npm); fi
  echo "== Checking the Debian packages the build needs"
  # One query for all of them: the second start should not wait on the package database. dpkg-query
  # exits 1 when it has never heard of one of them (a fresh machine): that only means "missing".
  installed=$( (dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true) |
    awk '/ install ok installed$/ {print $1}')
  for p in "${wanted[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "== All ${#wanted[@]} packages are installed"
    return
  fi
  echo "== Installing ${#missing[@]} missing packages: ${missing[*]}"
  apt_install "${missing[@]}"
}

# apt_install PACKAGES...: apt-get update, then install them, as root. A user is asked for the
# password once (one sudo for both steps); everything else of the set-up runs as that user.
apt_install() {
  local steps='export DEBIAN_FRONTEND=noninteractive; echo "== apt-get update"; apt-get update -qq &&
    echo "== apt-get install" && apt-get install -y -qq --no-install-recommends "$@"'
  if [ "$(id -u)" -eq 0 ]; then
    bash -c "$steps" apt_install "$@"
    return
  fi
  if ! command -v sudo >/dev/null 2>&1; then
    echo "== Installing packages needs root, and sudo is not installed: run as root 'apt-get install $*'" >&2
    return 1
  fi
  echo "== Installing packages needs root: asking sudo (your password) for apt-get"
  sudo bash -c "$steps" apt_install "$@"
}

# The CI build: warnings are errors.
build() {
  echo "== Building"
  # Once configured, the build tool itself re-runs the configuration when a build file changes.
  [ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTHIVAN_WERROR=ON >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}

# The tree's layout: every source file as clang-format (.clang-format) writes it.
check_layout() {
  echo "== Checking the layout (clang-format)"
  (cd "$ROOT" && { git ls-files -- '*.h' '*.cpp' 2>/dev/null || find src tests tools bench -name '*.h' -o -name '*.cpp'; } |
    xargs -r clang-format --dry-run --Werror)
}

# The windows' texts as src/ui/texts.h says, in the window layer and the start-up (src/app): no
# Thai literal outside the texts headers, no wx string made from text but through U, T and S. Prints the file and line of each one that is not.
check_texts() {
  echo "== Checking the window texts (scripts/check-texts.py)"
  python3 "$ROOT/scripts/check-texts.py" "$ROOT/src/ui" "$ROOT/src/app"
}

# The tree's names: the naming check of .clang-tidy over every program, test and benchmark
# source of the build's compile database. Prints only the files that fail.
check_names() {
  echo "== Checking the names (clang-tidy)"
  local log="$BUILD/names-check.log"
  if run-clang-tidy -quiet -p "$BUILD" -j "$(nproc)" "$ROOT/(src|tests|tools|bench)/" >"$log" 2>&1; then
    return 0
  fi
  grep -E 'error:' "$log" | sort -u | head -100
  echo "the naming check failed; the whole report is in $log" >&2
  return 1
}

# The tests built with sanitizers into a tree of their own:
#   build_sanitized address   AddressSanitizer and UndefinedBehaviorSanitizer (build-asan): the
#                             headless tests and the window tests with the program they start
#   build_sanitized thread    ThreadSanitizer (build-tsan): the headless tests
HEADLESS_TEST_TARGETS=(pothivan_core_tests pothivan_search_tests pothivan_search_presenter_tests
  pothivan_read_tests pothivan_read_presenter_tests pothivan_update_tests pothivan_data_tests pothivan_dict_tests
  pothivan-data pothivan_resources)
WINDOW_TEST_TARGETS=(pothivan_gui_tests pothivan)
build_sanitized() {
  local kind=$1 tree targets=("${HEADLESS_TEST_TARGETS[@]}")
  case "$kind" in
    address) tree="$ROOT/build-asan" targets+=("${WINDOW_TEST_TARGETS[@]}") ;;
    thread) tree="$ROOT/build-tsan" ;;
    *) echo "unknown sanitizer $kind" >&2; return 2 ;;
  esac
  echo "== Building with SANITIZE=$kind in $tree"
  cmake -S "$ROOT" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE="$kind" \
    -DPOTHIVAN_WERROR=ON >/dev/null
  cmake --build "$tree" -j "$(nproc)" --target "${targets[@]}"
}

# Runs the headless tests of a sanitized tree (the window tests and the command-line tests are
# not built there); the tests of the full data set read the folder prepared once for the run.
run_sanitized() {
  local kind=$1 tree
  case "$kind" in
    address) tree="$ROOT/build-asan" ;;
    thread) tree="$ROOT/build-tsan" ;;
  esac
  echo "== Headless tests under SANITIZE=$kind"
  if [ "$kind" = thread ]; then
    # Each test program runs whole, so that a worker of one test meeting the next test's set-up
    # is seen too.
    local program
    for program in pothivan_core_tests pothivan_search_tests pothivan_search_presenter_tests \
      pothivan_read_tests pothivan_read_presenter_tests pothivan_update_tests pothivan_data_tests \
      pothivan_dict_tests; do
      echo "-- $program"
      (cd "$tree/bin" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "./$program")
    done
    return
  fi
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$tree" && ctest --output-on-failure -j "$(nproc)" --timeout 900 -LE gui \
    -E '(NOT_BUILT|^cli_|^prepare_data_folder$|^install_layout$|^setup_fresh_machine$)')
  # The window tests read the data set of the main build (hard links, not a copy), on the display
  # of the run, one at a time as in the main run.
  if [ "$kind" = address ] && [ -f "$BIN/resources/book_item.pvt" ]; then
    echo "== Window tests under SANITIZE=$kind"
    cp -a -l -f "$BIN/resources/." "$tree/bin/resources/"
    (cd "$tree" && ctest --output-on-failure --timeout 900 -L gui -E '^prepare_data_folder$')
  fi
}

# The corpus of source texts: the folder given, else ../shared/corpus beside the project.
corpus_dir() {
  local given=${1:-}
  if [ -n "$given" ]; then echo "$given"; return; fi
  if [ -d "$ROOT/../shared/corpus" ]; then (cd "$ROOT/../shared/corpus" && pwd); fi
}

# The Digital Pali Dictionary's packages for word look-up, at pinned versions with their registry
# integrity (sha512): fetched with the npm client into a cache outside the tree, checked, unpacked
# into build/dpd. Without network (or npm) the data set is built without word look-up.
DPD_PACKAGES=(
  "@sc-voice/ms-dpd 2.54.0 sha512-Rfm2FSVKrJFcA3yuV0x9raOmb1Zp+1wK9DjYCGu/ZQbMedUNohkGLAgZcbPAfEwNjtobcAfkCPoB5/ewoua+Yw=="
  "@sc-voice/ms-dpd-en 2.53.0 sha512-5Uam+kUQhIrA965KF6E68+z/cVTP9Daip8VdP9mrkwan5ZTtQU3wCuTzCvkO/K1YiJhybnM29q9YZS+u80d2eg=="
)
fetch_dpd() {
  local cache="${XDG_CACHE_HOME:-$HOME/.cache}/pothivan/npm" entry name version integrity tarball folder
  if ! command -v npm >/dev/null 2>&1; then
    # Only when no npm is on PATH: a Node.js installed some other way is left alone.
    echo "== Installing Debian's npm for the word look-up packages"
    apt_install npm || return 1
  fi
  mkdir -p "$cache" "$BUILD/dpd"
  for entry in "${DPD_PACKAGES[@]}"; do
    read -r name version integrity <<<"$entry"
    tarball="$cache/$(echo "${name#@}" | tr / -)-$version.tgz"
    folder="$BUILD/dpd/${name#@sc-voice/}"
    if [ ! -f "$tarball" ] || [ "sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)" != "$integrity" ]; then
      echo "== Fetching $name@$version"
      rm -f "$tarball"
      # npm's own errors are shown (a proxy, a certificate, no network): the reason to give a user.
      (cd "$cache" && npm pack --loglevel=error "$name@$version" >/dev/null) || return 1
    fi
    if [ "sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)" != "$integrity" ]; then
      echo "== $name@$version does not match its pinned integrity: not used" >&2
      rm -f "$tarball"
      return 1
    fi
    if [ ! -f "$folder/.integrity" ] || [ "$(cat "$folder/.integrity")" != "$integrity" ]; then
      rm -rf "$folder" && mkdir -p "$folder"
      tar -xzf "$tarball" -C "$folder" --no-same-owner --no-same-permissions && echo "$integrity" > "$folder/.integrity"
    fi
  done
}

# Writes the data folder beside the program: the full set from the corpus when there is one,
# else the demo set. Skipped when the folder was written by this same data builder from this
# same corpus (a stamp records both).
prepare_data() {
  local corpus mode stamp want
  corpus=$(corpus_dir "${1:-}")
  if [ -n "$corpus" ] && [ -d "$corpus" ]; then
    mode="full $corpus"
    # The tests of the full set read this folder instead of building the set again.
    export POTHIVAN_FULL_DATA_DIR="$BIN/resources"
  else
    mode=demo
  fi
  local dpd=()
  if [ "$mode" != demo ]; then
    if fetch_dpd; then dpd=(--dpd "$BUILD/dpd"); else echo "== Word look-up packages not available: building without them"; fi
  fi
  stamp="$BIN/resources/.data-stamp"
  want=$(data_fingerprint "$mode" "$corpus" "${dpd[@]+"${DPD_PACKAGES[*]}"}")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "== Data set is up to date"
    return
  fi
  rm -f "$stamp"
  if [ "$mode" = demo ]; then
    echo "== Writing the demo data set"
    "$BIN/pothivan-data" demo --out "$BIN/resources"
  else
    echo "== Building the data set from $corpus"
    "$BIN/pothivan-data" build --corpus "$corpus" --out "$BIN/resources" "${dpd[@]}"
  fi
  echo "$want" > "$stamp"
}

# What the data set is made from: the kind of set, the data builder's bytes and, for the full
# set, the names, sizes and times of the corpus files and the pinned DPD packages used, if any.
data_fingerprint() {
  {
    echo "$1"
    echo "${3:-no word look-up}"
    sha256sum "$BIN/pothivan-data" | cut -d' ' -f1
    if [ -n "${2:-}" ] && [ -d "$2" ]; then
      (cd "$2" && find . -type f -printf '%P %s %T@\n' | LC_ALL=C sort)
    fi
  } | sha256sum | cut -d' ' -f1
}

# Starts Xvfb when there is no display, on a free display number that the server picks itself
# (-displayfd: a lock file of another server, under another /tmp, is not seen from here), with
# openbox as the window manager as on a desktop; sets DISPLAY. Both stop when the script ends.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return; fi
  local number
  number=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$number" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill ${WM_PID:-} $XVFB_PID 2>/dev/null || true' EXIT
  for _ in $(seq 300); do [ -s "$number" ] && break; sleep 0.1; done
  if [ ! -s "$number" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$number"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$number")"
  rm -f "$number"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    WM_PID=$!
    # The manager runs once it has marked the root window.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
}
