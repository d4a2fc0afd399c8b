#!/bin/sh
# pothivan-cli's --script: a Pali page in the other script (a Thai-script page in Roman letters, a
# Roman page in Thai script), the edition's own script left as it is, and the saved pages in the
# script asked for. Run as: script_test.sh PATH-TO-POTHIVAN-CLI
cli="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# text FILE: the page text of a page line.
text() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["text"])' "$1"; }
# thai_letters FILE: how many Thai consonants it holds (without relying on the locale).
thai_letters() {
    python3 -c 'import sys; print(sum("\u0e01" <= c <= "\u0e2e" for c in open(sys.argv[1], encoding="utf-8").read()))' "$1"
}

"$cli" page pali 1 1 >"$dir/own.json" || fail "page pali 1 1"
"$cli" page pali 1 1 --script roman >"$dir/roman.json" || fail "page pali 1 1 --script roman"
"$cli" page pali 1 1 --script thai >"$dir/same.json" || fail "page pali 1 1 --script thai"
text "$dir/own.json" >"$dir/own.txt"
text "$dir/roman.json" >"$dir/roman.txt"
text "$dir/same.json" >"$dir/same.txt"
[ "$(thai_letters "$dir/own.txt")" -gt 0 ] || fail "the Thai-script page holds no Thai letters"
[ "$(thai_letters "$dir/roman.txt")" -eq 0 ] || fail "the page in Roman still holds Thai letters"
grep -q '[a-z]' "$dir/roman.txt" || fail "the page in Roman holds no Roman letters"
grep -q '"script":"roman"' "$dir/roman.json" || fail "the page line does not say its script"
cmp -s "$dir/own.txt" "$dir/same.txt" || fail "--script thai changed a Thai-script page"
[ "$(wc -l <"$dir/own.txt")" -eq "$(wc -l <"$dir/roman.txt")" ] || fail "the page in Roman has other lines"

"$cli" page romanct 1 1 --script thai >"$dir/thai.json" || fail "page romanct 1 1 --script thai"
text "$dir/thai.json" >"$dir/thai.txt"
[ "$(thai_letters "$dir/thai.txt")" -gt 0 ] || fail "the Roman page in Thai script holds no Thai letters"

# The saved page holds the page in Roman, as the page command gives it.
"$cli" save pali 1 1 1 --text "$dir/saved.txt" --script roman >/dev/null || fail "save --script roman"
first=$(head -n 1 "$dir/roman.txt")
grep -qF "$first" "$dir/saved.txt" || fail "the saved page lacks the Roman line '$first'"
grep -qF "$(head -n 1 "$dir/own.txt")" "$dir/saved.txt" && fail "the saved page holds the Thai-script line"

[ "$failures" -eq 0 ] || exit 1
echo "script: all passed"
