#!/bin/sh
# What pothivan-cli prints of a page is in standard letters: none of the private-use forms
# (U+F700-U+F71F) that the program's own font draws on screen. Pali pages of the Thai script hold
# them in the database (ญ, ฐ and the nikhahit among others). Run as: standard_letters_test.sh CLI
cli="$1"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
for page in "pali 1 14" "pali 1 47" "thai 1 14"; do
    # shellcheck disable=SC2086
    "$cli" page $page >"$out" || { echo "page $page failed"; status=1; continue; }
    if LC_ALL=C grep -q "$(printf '\357\234')[$(printf '\200')-$(printf '\237')]" "$out"; then
        echo "page $page prints private-use letters"
        status=1
    fi
done
exit $status
