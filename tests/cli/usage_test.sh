#!/bin/sh
# Usage errors of pothivan-cli: exit code 2, a message on standard error naming the argument, and
# nothing on standard output. Run as: usage_test.sh PATH-TO-POTHIVAN-CLI
cli="$1"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0

# expect NAME-IN-MESSAGE ARGUMENTS...
expect() {
    name="$1"
    shift
    "$cli" "$@" >"$out" 2>"$err"
    code=$?
    if [ "$code" -ne 2 ] || [ -s "$out" ] || ! grep -q -e "$name" "$err"; then
        echo "FAIL: pothivan-cli $*: exit $code, stdout $(wc -c <"$out") bytes, stderr: $(cat "$err")"
        failures=$((failures + 1))
    fi
}

expect "VOLUME" page pali x 1
expect "VOLUME" commentary pali x 1
expect "EDITION" commentary thai 1 1
expect "EDITION" commentary nosuch 1 1
expect "EDITION" translation pali 1 1 --language xx
expect "EDITION" translation thaimm 1 1
expect "PAGE" page pali 1 99999999999
expect "ITEM" compare thaimc 1 2 zwei pali
expect "VOLUME" compare pali 99 1 1 thai
expect "\-\-volumes" search thai ธมฺม --volumes -1
expect "\-\-volumes" search thai ธมฺม --volumes 0
expect "\-\-volumes" search thai ธมฺม --volumes 9999
expect "\-\-volumes" search thai ธมฺม --volumes ''
expect "\-\-volumes" search thai ธมฺม --volumes 1,,2
expect "\-\-volumes" search thai ธมฺม --volumes
expect "\-\-page" search thai ธมฺม --page x
expect "\-\-page" search thai ธมฺม --page 0
expect "\-\-page" search thai ธมฺม --page 9999
expect "\-\-data" page pali 1 1 --data
expect "usage" export
expect "usage" import a.pvz b.pvz
expect "\-\-user-dir" import a.pvz --user-dir
expect "usage" export a.pvz --index-url https://example.org/
expect "usage" page pali 1 1 --user-dir /tmp
expect "\-\-script" page pali 1 1 --script latin
expect "EDITION" words nosuch dham
expect "usage" words pali
expect "\-\-script" page thaict 1 1 --script roman
expect "\-\-script" save thaict 1 1 1 --text /tmp/never.txt --script thai
expect "\-\-script" page pali 1 1 --script
expect "usage" search pali ธมฺม --script roman
expect "CODE" dict english dhamma
expect "EDITION" contents nosuch
expect "VOLUME" contents pali x
expect "VOLUME" contents pali 9999
expect "usage" contents pali 1 2
expect "usage" contents
expect "EDITION1" search-compare nosuch ธมฺม thai ธมฺม
expect "EDITION2" search-compare pali ธมฺม thaict ธมฺม
expect "TEXT1" search-compare pali " " thai ธมฺม
expect "TEXT2" search-compare pali ธมฺม thai "~"
expect "\-\-edition" goto mn10 --edition nosuch
expect "usage" goto
expect "usage" goto mn10 extra
expect "usage" cite pali 1 1 --edition thai
expect "EDITION" cite nosuch 1 1
expect "VOLUME" cite pali x 1
expect "VOLUME" cite pali 99 1
expect "PAGE" cite pali 1 999999
# A misspelt option is named, not taken for an argument.
expect "\-\-edtion" goto mn10 --edtion pali
expect "\-\-scrip" page pali 1 1 --scrip roman

# --help: the usage text on standard output, exit 0.
"$cli" goto --help >"$out" 2>"$err"
if [ $? -ne 0 ] || ! grep -q "pothivan-cli goto REFERENCE" "$out" || [ -s "$err" ]; then
    echo "FAIL: pothivan-cli goto --help"
    failures=$((failures + 1))
fi

# A correct call still answers.
"$cli" search thai ธมฺม --volumes 1,2 --page 1 >"$out" 2>"$err" || {
    echo "FAIL: a correct search: $(cat "$err")"
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ]
