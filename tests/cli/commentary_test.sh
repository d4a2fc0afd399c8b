#!/bin/sh
# pothivan-cli commentary and translation on the data folder beside the program: with the
# commentaries and translations (the full set), JSON lines of the pages and segments; without them
# (the demo set), exit 1 with a message naming the missing database and nothing on standard output.
# Run as: commentary_test.sh PATH-TO-POTHIVAN-CLI
cli="$1"
data="$(dirname "$cli")/resources"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0

# check EXPECTED-LINE-PATTERN DATABASE ARGUMENTS...
check() {
    pattern="$1" database="$2"
    shift 2
    "$cli" "$@" >"$out" 2>"$err"
    code=$?
    if [ -f "$data/$database" ]; then
        if [ "$code" -ne 0 ] || ! grep -q -E -e "$pattern" "$out" || grep -v -q -E -e "$pattern" "$out"; then
            echo "FAIL: pothivan-cli $*: exit $code, output: $(head -c 300 "$out") $(cat "$err")"
            failures=$((failures + 1))
        fi
    elif [ "$code" -ne 1 ] || [ -s "$out" ] || ! grep -q -e "$database" "$err"; then
        echo "FAIL: pothivan-cli $* without $database: exit $code, stderr: $(cat "$err")"
        failures=$((failures + 1))
    fi
}

# Majjhima volume 12 page 10: its paragraphs' commentary pages, then the sub-commentary's.
check '^\{"edition":"attha","page":[0-9]+,"paragraphs":\[[0-9,]+\],"volume":10\}$' attha.sqlite commentary pali 12 10
check '^\{"edition":"tikaroman","page":[0-9]+,"paragraphs":\[[0-9,]+\],"volume":[0-9]+\}$' tikaroman.sqlite \
    commentary romanct 10 5 --tika
# Back from a commentary page to the root pages it explains.
check '^\{"edition":"pali","page":[0-9]+,"paragraphs":\[[0-9,]+\],"volume":12\}$' attha.sqlite commentary attha 10 5
# The Dīgha's first page in English, segment by segment.
check '^\{"pali":".*","segment":"dn1:[0-9.]+","text":".*"\}$' english.sqlite translation pali 9 1
if [ -f "$data/english.sqlite" ] && ! "$cli" translation pali 9 1 | grep -q '"segment":"dn1:1.1.1","text":"So I have heard."'; then
    echo "FAIL: dn1:1.1.1 is not on page 9/1 in English"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
