#!/bin/sh
# pothivan-cli export and import on temporary data directories: a round trip that adds nothing the
# second time, and a bad archive that fails with exit code 1, a message and no output.
# Run as: backup_test.sh PATH-TO-POTHIVAN-CLI
cli="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$dir/user/config" "$dir/user/notes/thai"
printf '1' >"$dir/user/config/theme.cfg"
printf 'token' >"$dir/user/config/account.cfg"
printf '{"version":2,"bookmarks":[{"code":1,"volume":1,"page":2,"note":"from the phone"}]}' >"$dir/phone.json"

"$cli" import "$dir/phone.json" --user-dir "$dir/user" >"$dir/out" 2>"$dir/err" || fail "phone import: $(cat "$dir/err")"
grep -q '"kind":"ios"' "$dir/out" && grep -q '"notes":1' "$dir/out" || fail "phone import printed $(cat "$dir/out")"

"$cli" export "$dir/backup.pvz" --user-dir "$dir/user" >"$dir/out" 2>"$dir/err" || fail "export: $(cat "$dir/err")"
grep -q '"members":3' "$dir/out" || fail "export printed $(cat "$dir/out")"

"$cli" import "$dir/backup.pvz" --user-dir "$dir/fresh" >"$dir/out" 2>"$dir/err" || fail "restore: $(cat "$dir/err")"
grep -q '"kind":"desktop"' "$dir/out" || fail "restore printed $(cat "$dir/out")"
[ "$(cat "$dir/fresh/config/theme.cfg")" = 1 ] || fail "theme.cfg not restored"
[ -e "$dir/fresh/config/account.cfg" ] && fail "account.cfg restored"
[ -f "$dir/fresh/notes/thai/01-0002.xml" ] || fail "note not restored"

"$cli" import "$dir/backup.pvz" --user-dir "$dir/fresh" >"$dir/out" 2>"$dir/err" || fail "second import: $(cat "$dir/err")"
grep -q '"files":0,' "$dir/out" && grep -q '"notes":0,' "$dir/out" || fail "second import added $(cat "$dir/out")"

printf 'not a zip archive' >"$dir/bad.pvz"
"$cli" import "$dir/bad.pvz" --user-dir "$dir/fresh" >"$dir/out" 2>"$dir/err"
code=$?
[ "$code" -eq 1 ] && [ ! -s "$dir/out" ] && grep -q "not a backup" "$dir/err" ||
    fail "bad archive: exit $code, stdout $(cat "$dir/out"), stderr $(cat "$dir/err")"

[ "$failures" -eq 0 ] || exit 1
echo "backup commands: ok"
