#!/usr/bin/env bash
# The texts check (scripts/check-texts.py) on small trees of its own: a tree that keeps the rules
# passes; each fault alone fails, and the report names the file and line of the fault.
#   tests/setup/texts_check_test.sh PROJECT_ROOT
set -u
root=$(cd "${1:?project root}" && pwd)
check="$root/scripts/check-texts.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# A tree as the rules want it: Thai only in texts headers, comments that quote Thai, U, T and S.
good_tree() {
  rm -rf "$work/ui" && mkdir -p "$work/ui/read"
  cat >"$work/ui/texts.h" <<'EOF'
#pragma once
#include <wx/string.h>
inline wxString U(const char* text) { return wxString::FromUTF8(text); }
inline std::string S(const wxString& text) { return text.utf8_string(); }
inline constexpr char CLOSE_BUTTON[] = "ปิด";
EOF
  cat >"$work/ui/read/read_texts.h" <<'EOF'
#pragma once
inline constexpr char FIND_NEXT[] = "ค้นหาถัดไป";
inline constexpr char SPLIT[] =
    "แยก "
    "คำ";
EOF
  cat >"$work/ui/read/find.cpp" <<'EOF'
// The button "ค้นหาถัดไป" finds the next match. /* "ปิด" */
#include "ui/read/read_texts.h"
const char digits = '0';
const long big = 1'000'000;
void Build() {
    Add(U(FIND_NEXT), U(CLOSE_BUTTON), T("Search"), U("Pothivan v1"));
    closed_(std::move(closed));
    std::string typed = S(box->GetValue());
    const char* note = "wxString(\"x\") and _(\"y\") in a text are words, not code";
}
EOF
}

# expect_pass: the check on the tree exits 0 and prints nothing.
expect_pass() {
  local out code
  out=$(python3 "$check" "$work/ui" 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || [ -n "$out" ]; then
    echo "FAIL: a tree that keeps the rules did not pass (exit $code):"
    echo "$out" | sed 's/^/  | /'
    status=1
  fi
}

# expect_fail NAME FILE LINE CODE [SHOWN]: FILE (under the tree) from its line LINE on is CODE; the
# check must exit 1 and name FILE:SHOWN (the line of the fault, LINE by default).
expect_fail() {
  local name=$1 file=$2 line=$3 code=$4 shown=${5:-$3} out exit_code
  good_tree
  mkdir -p "$(dirname "$work/ui/$file")"
  # Lines before the fault, so that a wrong line number shows.
  for ((i = 1; i < line; i++)); do echo "// line $i"; done >"$work/ui/$file"
  printf '%s\n' "$code" >>"$work/ui/$file"
  out=$(python3 "$check" "$work/ui" 2>&1)
  exit_code=$?
  if [ "$exit_code" -ne 1 ]; then
    echo "FAIL: $name: the check exited $exit_code, not 1:"
    echo "$out" | sed 's/^/  | /'
    status=1
  elif ! grep -q "ui/$file:$shown: " <<<"$out"; then
    echo "FAIL: $name: the report does not name ui/$file:$shown:"
    echo "$out" | sed 's/^/  | /'
    status=1
  fi
}

good_tree
expect_pass

expect_fail "Thai literal in a window file" read/view.cpp 3 'auto* b = new wxButton(this, wxID_ANY, U("ปิด"));'
expect_fail "Thai in a header that is no texts header" read/view.h 2 'inline constexpr char X[] = "ปิด";'
expect_fail "Thai on the second line of a joined literal" read/view.cpp 4 'const char* x = "a "
    "ข้อ";' 5
expect_fail "Thai in a raw literal" search/view.cpp 2 'const char* html = R"(<b>คลิก</b>)";'
expect_fail "Thai written as an escape" read/presenter.cpp 5 'std::string key("\u0E2D");'
expect_fail "Thai written as UTF-8 bytes" read/presenter.cpp 2 'std::string key("\xe0\xb8\xad");'
expect_fail "Thai character literal" read/presenter.cpp 2 "const wchar_t c = L'อ';"
expect_fail "wxString from a literal" dict/window.cpp 6 'SetTitle(wxString("Dictionary"));'
expect_fail "the wx catalogue macro" dict/window.cpp 2 'SetTitle(_("Dictionary"));'
expect_fail "wxT" dict/window.cpp 3 'SetTitle(wxT("Dictionary"));'
expect_fail "FromUTF8 outside texts.h" widgets/images.cpp 2 'button->SetToolTip(wxString::FromUTF8(tip));'
expect_fail "FromUTF8 in a folder's texts header" read/read_texts.h 2 'inline wxString Make(const char* t) { return wxString::FromUTF8(t); }'
expect_fail "utf8_string outside texts.h" read/view.cpp 7 'std::string t = box->GetValue().utf8_string();'
expect_fail "wxGetTranslation" run/app.cpp 2 'wxString t = wxGetTranslation("AppName");'

# Each folder given is checked: a fault in the second one fails the run.
good_tree
mkdir -p "$work/app"
printf '%s\n' '// start-up' 'wxMessageBox(U("เริ่มไม่ได้"));' >"$work/app/app.cpp"
out=$(python3 "$check" "$work/ui" "$work/app" 2>&1)
if [ $? -ne 1 ] || ! grep -q "app/app.cpp:2: " <<<"$out"; then
  echo "FAIL: a fault in the second folder given was not reported:"
  echo "$out" | sed 's/^/  | /'
  status=1
fi
rm -rf "$work/app"

# A folder that is not there is a wrong call, not a pass.
python3 "$check" "$work/no-such-folder" >/dev/null 2>&1
if [ $? -ne 2 ]; then
  echo "FAIL: a missing folder did not exit 2"
  status=1
fi

[ "$status" -eq 0 ] && echo "the texts check passes a good tree and names each fault"
exit "$status"
