#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there; checks
# the desktop entry, the metainfo and the icon.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$(mktemp -d) editions=$(mktemp -d)
trap 'rm -rf "$prefix" "$editions"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
# The editions package alone (cpack makes each package from its component).
cmake --install "$build" --prefix "$editions" --component editions >/dev/null
cd /
page=$("$prefix/bin/pothivan-cli" page pali 1 1)
echo "$page" | grep -q '^{"edition":"pali"' || { echo "installed page failed: $page"; exit 1; }
search=$("$prefix/bin/pothivan-cli" search pali ธมฺม)
search=${search%%$'\n'*}
echo "$search" | grep -Eq '^\{"results":[1-9]' || { echo "installed search failed: $search"; exit 1; }
test -x "$prefix/lib/pothivan/pothivan"
test -f "$prefix/lib/pothivan/fonts/Loma.ttf"
test -f "$prefix/lib/pothivan/resources/locale/th/LC_MESSAGES/Pothivan.mo"
# The data folder is installed whole, each file as it was built (the build's stamp aside): the
# word indexes of loose searches beside their databases, the contents, the citations and item
# starts; all but the program's images and message catalogue in the editions package.
data="$build/bin/resources"
faults=0 files=0
while IFS= read -r -d '' file; do
  name=${file#"$data"/}
  [ "$name" = .data-stamp ] && continue
  files=$((files + 1))
  installed="$prefix/lib/pothivan/resources/$name"
  if [ ! -f "$installed" ] || [ "$(stat -c %s "$file")" != "$(stat -c %s "$installed")" ]; then
    echo "not installed as built: $name"; faults=$((faults + 1))
  fi
  case "$name" in *.png | *.gif | *.ico | *.mo) continue ;; esac
  test -f "$editions/lib/pothivan/resources/$name" || { echo "not in the editions package: $name"; faults=$((faults + 1)); }
done < <(find "$data" -type f -print0)
[ "$files" -gt 0 ] || { echo "no data folder at $data"; exit 1; }
[ "$faults" -eq 0 ] || exit 1
# The files that the demo set has too, named so that a data folder without them fails.
for name in contents.db item_starts.sqlite pali.loose; do
  test -f "$editions/lib/pothivan/resources/$name" || { echo "$name not in the editions package"; exit 1; }
done
# The installed program reads the contents: a page names its sutta.
echo "$page" | grep -q '"sutta":"[^"]' || { echo "installed page names no sutta: $page"; exit 1; }
for size in 48 64 128 256; do
  test -f "$prefix/share/icons/hicolor/${size}x${size}/apps/org.pothivan.Pothivan.png"
done
desktop-file-validate "$prefix/share/applications/org.pothivan.Pothivan.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.pothivan.Pothivan.metainfo.xml" >/dev/null
echo "installed: page and search run from $prefix, desktop entry and metainfo valid"
