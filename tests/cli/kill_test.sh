#!/bin/sh
# pothivan-cli import and export killed with SIGKILL at several moments. After each kill the next
# run (which is what the next start does first) must find the data folder exactly as it was before
# the import or exactly as a complete import leaves it, and no leftovers: no staging folder, no
# "*.import-part", no half-written archive beside the export's target.
# Run as: kill_test.sh PATH-TO-POTHIVAN-CLI  (needs sqlite3)
cli="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every file of a folder with its checksum, by path.
state() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }
leftovers() {
    find "$1" \( -name '.pothivan-*' -o -name '*.import-part' \) -print
    find "$dir" -maxdepth 1 -name 'out.pvz.??????' -print
}

# An archive large enough to take a while: history, bookmarks, notes and mark files.
src="$dir/source"
mkdir -p "$src/config" "$src/marks/thai" "$src/notes/thai"
sqlite3 "$src/data.sqlite" "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL,
  total INTEGER NOT NULL, code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, pages TEXT, notes TEXT);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)
  INSERT INTO History (keywords, total, code, read, skimmed, pages, notes)
  SELECT 'word ' || i, i, 'thai', '1,2', '', '1', '' FROM n; PRAGMA user_version = 5;" || exit 1
sqlite3 "$src/fav.sqlite" "CREATE TABLE thai (note TEXT, volume INTEGER, page INTEGER, parent_id INTEGER);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)
  INSERT INTO thai SELECT 'mark ' || i, 1 + i % 40, 1 + i % 900, 0 FROM n; PRAGMA user_version = 1;" || exit 1
i=1
while [ $i -le 400 ]; do
    page=$(printf '%04d' $i)
    printf '[[true,1,5,"yellow"],[true,%d,%d,"red"]]' $i $((i + 3)) >"$src/marks/thai/01-$page.json"
    printf '<?xml version="1.0"?><richtext><paragraphlayout><paragraph><text>note %d</text></paragraph></paragraphlayout></richtext>' $i >"$src/notes/thai/02-$page.xml"
    i=$((i + 1))
done
printf '1' >"$src/config/theme.cfg"
"$cli" export "$dir/archive.pvz" --user-dir "$src" >/dev/null 2>"$dir/err" || { cat "$dir/err"; exit 1; }

# The folder imported into: data of its own, some of it shared with the archive.
base="$dir/base"
mkdir -p "$base/config" "$base/marks/thai"
sqlite3 "$base/data.sqlite" "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL,
  total INTEGER NOT NULL, code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, pages TEXT, notes TEXT);
  INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) VALUES ('word 7', 1, 'thai', '', '', '', ''),
  ('mine', 2, 'thai', '', '', '', ''); PRAGMA user_version = 5;" || exit 1
printf '[[true,9,12,"blue"]]' >"$base/marks/thai/01-0001.json"
printf '0' >"$base/config/theme.cfg"
printf 'mine' >"$base/config/own.cfg"

user="$dir/user"
cp -a "$base" "$user"
before=$(state "$user")
"$cli" import "$dir/archive.pvz" --user-dir "$user" >/dev/null 2>"$dir/err" || { cat "$dir/err"; exit 1; }
after=$(state "$user")
[ "$before" != "$after" ] || fail "the import changed nothing"

untouched=0
complete=0
for delay in 0.02 0.05 0.1 0.2 0.3 0.45 0.6 0.8 1.1 1.5; do
    rm -rf "$user"
    cp -a "$base" "$user"
    "$cli" import "$dir/archive.pvz" --user-dir "$user" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # The next run completes or undoes what the killed one left.
    "$cli" export "$dir/probe.pvz" --user-dir "$user" >/dev/null 2>"$dir/err" || fail "after a kill at $delay s: $(cat "$dir/err")"
    now=$(state "$user")
    if [ "$now" = "$before" ]; then
        untouched=$((untouched + 1))
    elif [ "$now" = "$after" ]; then
        complete=$((complete + 1))
    else
        fail "import killed at $delay s: the folder is neither as before nor as after the import"
    fi
    [ -z "$(leftovers "$user")" ] || fail "import killed at $delay s left $(leftovers "$user")"
done
echo "imports killed: $untouched left the folder as it was, $complete completed at the next run"

# Exports: the data folder never changes, and the archive is either absent, the earlier one, or
# complete.
printf 'an earlier archive' >"$dir/out.pvz"
for delay in 0.01 0.03 0.06 0.1 0.2 0.4; do
    state0=$(state "$user")
    "$cli" export "$dir/out.pvz" --user-dir "$user" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    "$cli" export "$dir/probe.pvz" --user-dir "$user" >/dev/null 2>"$dir/err" || fail "after an export kill at $delay s: $(cat "$dir/err")"
    [ "$(state "$user")" = "$state0" ] || fail "export killed at $delay s changed the data folder"
    [ -z "$(leftovers "$user")" ] || fail "export killed at $delay s left $(leftovers "$user")"
    if [ "$(cat "$dir/out.pvz")" != 'an earlier archive' ]; then
        rm -rf "$dir/check"
        "$cli" import "$dir/out.pvz" --user-dir "$dir/check" >/dev/null 2>"$dir/err" ||
            fail "export killed at $delay s left an archive that does not import: $(cat "$dir/err")"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "killed imports and exports: ok"
