#!/usr/bin/env bash
# Runs the README's test command in a clean Debian 12 root made with debootstrap from the Debian
# packages, as a new user's machine would: nothing installed but the minimal base system. A set-up
# step that only works because this machine already has a package shows up here.
#   scripts/fresh-machine-check.sh [--keep] [--ccache DIR] [ROOT_DIR]   (as root; takes long: run it by hand)
# --ccache DIR lends the root this machine's compiler cache (faster; the packages and the set-up
# are still those of a fresh machine, only compiled objects are reused).
# The project is cloned from this checkout's HEAD (a clean clone: uncommitted changes are not in
# it); the source texts beside the project (../shared) are mounted read-only at the same place.
set -euo pipefail

keep=0
ccache_dir=
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1; shift ;;
    --ccache) ccache_dir=$(cd "$2" && pwd); shift 2 ;;
    *) break ;;
  esac
done
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CHROOT=${1:-/var/tmp/pothivan-fresh-root}
SHARED="$ROOT/../shared"

say() { echo "== $*"; }
if [ "$(id -u)" -ne 0 ]; then echo "fresh-machine-check: run as root (debootstrap, chroot and mounts)" >&2; exit 2; fi
if ! command -v debootstrap >/dev/null; then
  say "Installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# The Debian mirror this machine uses (the only network there may be): the URIs of its apt sources,
# one-line or deb822 form, comments left out.
apt_uris() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    sed -e 's/#.*//' | grep -oE 'https?://[^ ]+' || true
}
mirror=$(apt_uris | grep -E '/debian/?$' | head -n1)
mirror=${mirror:-http://deb.debian.org/debian}
security=$(apt_uris | grep -E '/debian-security/?$' | head -n1)
security=${security:-http://deb.debian.org/debian-security}

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  if [ "$keep" -eq 0 ]; then rm -rf --one-file-system "$CHROOT"; fi
}
trap cleanup EXIT
bind() {  # bind SOURCE TARGET [ro]
  mkdir -p "$2"
  mount --bind "$1" "$2"
  mounted+=("$2")
  if [ "${3:-}" = ro ]; then mount -o remount,bind,ro "$2"; fi
}

start=$(date +%s)
if [ -d "$CHROOT" ]; then rm -rf --one-file-system "$CHROOT"; fi
mkdir -p "$CHROOT"
say "Making a minimal Debian 12 root in $CHROOT from $mirror"
debootstrap --variant=minbase bookworm "$CHROOT" "$mirror" >"$CHROOT.debootstrap.log" 2>&1 ||
  { tail -n 20 "$CHROOT.debootstrap.log"; exit 1; }
cat >"$CHROOT/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp /etc/resolv.conf "$CHROOT/etc/resolv.conf"
# This machine's own certificate authorities (a network that inspects TLS has one): a user's
# machine reaches the npm registry directly, the root reaches it through this machine's network.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$CHROOT/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$CHROOT/usr/local/share/ca-certificates/"
fi

say "Cloning the project (HEAD $(git -C "$ROOT" rev-parse --short HEAD)) into the root"
mkdir -p "$CHROOT/work"
git clone -q --no-hardlinks "$ROOT" "$CHROOT/work/project"
if [ -d "$SHARED" ]; then bind "$(cd "$SHARED" && pwd)" "$CHROOT/work/shared" ro; fi
if [ -n "$ccache_dir" ]; then bind "$ccache_dir" "$CHROOT/ccache"; fi
mount -t proc proc "$CHROOT/proc" && mounted+=("$CHROOT/proc")
mount -t sysfs sys "$CHROOT/sys" && mounted+=("$CHROOT/sys")
bind /dev "$CHROOT/dev"
mount -t devpts devpts "$CHROOT/dev/pts" -o newinstance,ptmxmode=0666 2>/dev/null && mounted+=("$CHROOT/dev/pts") || true
mount -t tmpfs tmpfs "$CHROOT/dev/shm" && mounted+=("$CHROOT/dev/shm")
mount -t tmpfs tmpfs "$CHROOT/tmp" && mounted+=("$CHROOT/tmp")

say "Running scripts/run-tests.sh in the fresh root"
log="$CHROOT.run-tests.log"
set +e
chroot "$CHROOT" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 ${ccache_dir:+CCACHE_DIR=/ccache} \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /work/project && scripts/run-tests.sh' 2>&1 | tee "$log"
code=${PIPESTATUS[0]}
set -e
elapsed=$(($(date +%s) - start))
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tr '\n' ';' || true)
say "Fresh root: exit $code after ${elapsed} s; ctest: ${summary:-no summary} (log: $log)"
exit "$code"
