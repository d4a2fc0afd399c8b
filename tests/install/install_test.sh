#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there; checks
# the desktop entry, the metainfo and the icon.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cd /
page=$("$prefix/bin/pothivan-cli" page pali 1 1)
echo "$page" | grep -q '^{"edition":"pali"' || { echo "installed page failed: $page"; exit 1; }
search=$("$prefix/bin/pothivan-cli" search pali ธมฺม)
search=${search%%$'\n'*}
echo "$search" | grep -Eq '^\{"results":[1-9]' || { echo "installed search failed: $search"; exit 1; }
test -x "$prefix/lib/pothivan/pothivan"
test -f "$prefix/lib/pothivan/fonts/Loma.ttf"
test -f "$prefix/lib/pothivan/resources/locale/th/LC_MESSAGES/Pothivan.mo"
# The word indexes of loose searches go with their databases (without them loose searches fold
# every page).
test -f "$prefix/lib/pothivan/resources/pali.loose" || { echo "pali.loose not installed"; exit 1; }
for size in 48 64 128 256; do
  test -f "$prefix/share/icons/hicolor/${size}x${size}/apps/org.pothivan.Pothivan.png"
done
desktop-file-validate "$prefix/share/applications/org.pothivan.Pothivan.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.pothivan.Pothivan.metainfo.xml" >/dev/null
echo "installed: page and search run from $prefix, desktop entry and metainfo valid"
