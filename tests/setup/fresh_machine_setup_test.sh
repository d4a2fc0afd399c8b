#!/usr/bin/env bash
# Runs the README's two commands as on a fresh machine whose package database has never heard of
# the build's packages: dpkg and dpkg-query are stand-ins that know nothing, apt-get one that
# records its arguments and then fails (so nothing is installed or built). Each command must say
# what it does and go on to `apt-get install` every package the set-up lists.
#   tests/setup/fresh_machine_setup_test.sh PROJECT_ROOT
set -u
root=$(cd "${1:?project root}" && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for f in dpkg-query dpkg; do printf '#!/bin/sh\nexit 1\n' >"$fake/$f"; done
cat >"$fake/apt-get" <<STUB
#!/bin/sh
echo "\$@" >>"$fake/apt.log"
case "\$1" in update) exit 0 ;; esac
exit 3
STUB
chmod +x "$fake"/*
# The list the set-up installs, read from the script itself.
list() { bash -c 'source "$1/scripts/setup.sh" >/dev/null && eval "echo \${$2[@]}"' _ "$root" "$1"; }
status=0
for cmd in scripts/run-tests.sh scripts/run-app.sh; do
  expected=$(list PACKAGES)
  # The test command also installs what only the tests use.
  if [ "$cmd" = scripts/run-tests.sh ]; then expected="$expected $(list TEST_PACKAGES)"; fi
  rm -f "$fake/apt.log"
  out=$(cd "$root" && PATH="$fake:$PATH" DISPLAY= timeout 60 bash "$cmd" </dev/null 2>&1)
  code=$?
  install_line=$(grep -m1 '^install ' "$fake/apt.log" 2>/dev/null || true)
  if [ -z "$install_line" ]; then
    echo "FAIL: $cmd stopped before apt-get install (exit $code); its output:"
    echo "$out" | sed 's/^/  | /'
    status=1
    continue
  fi
  for p in $expected; do
    if ! grep -qw -- "$p" <<<"$install_line"; then
      echo "FAIL: $cmd did not ask apt-get to install $p"
      status=1
    fi
  done
  if ! grep -q "Installing" <<<"$out"; then
    echo "FAIL: $cmd did not say that it installs the missing packages; its output:"
    echo "$out" | sed 's/^/  | /'
    status=1
  fi
  if [ "$code" -eq 0 ]; then
    echo "FAIL: $cmd reported success although apt-get install failed"
    status=1
  fi
  echo "$cmd: reached apt-get $install_line" | cut -c1-160
done
# As a desktop user: the packages are installed through one sudo (which says so first), nothing
# else asks for root.
user=$(mktemp -d)
trap 'rm -rf "$fake" "$user"' EXIT
cp "$fake"/* "$user"/
printf '#!/bin/sh\nif [ "$1" = -u ]; then echo 1000; else exec /usr/bin/id "$@"; fi\n' >"$user/id"
cat >"$user/sudo" <<STUB
#!/bin/sh
echo "sudo \$*" | tr '\\n' ' ' >>"$user/sudo.log"; echo >>"$user/sudo.log"
exec "\$@"
STUB
chmod +x "$user"/*
sed -i "s|$fake/apt.log|$user/apt.log|" "$user/apt-get"
out=$(cd "$root" && PATH="$user:$PATH" DISPLAY= timeout 60 bash scripts/run-app.sh </dev/null 2>&1)
asks=$(wc -l <"$user/sudo.log" 2>/dev/null || echo 0)
if [ "$asks" -ne 1 ]; then
  echo "FAIL: as a user, scripts/run-app.sh asked sudo $asks times (once expected); its output:"
  echo "$out" | sed 's/^/  | /'
  status=1
elif ! grep -q 'apt-get install' "$user/sudo.log" || ! grep -q '^install ' "$user/apt.log"; then
  echo "FAIL: as a user, sudo was not asked for apt-get install"
  status=1
elif ! grep -q 'asking sudo' <<<"$out"; then
  echo "FAIL: as a user, scripts/run-app.sh did not say that it asks for sudo"
  status=1
else
  echo "as a user: one sudo for apt-get"
fi
exit $status
