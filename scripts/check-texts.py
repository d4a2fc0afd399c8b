#!/usr/bin/env python3
"""The windows' texts follow src/ui/texts.h: fails, naming file and line, when

  - a string or character literal with Thai in it (U+0E00-U+0E7F, also written as a \\u or UTF-8
    \\x escape) stands outside a texts header (texts.h, or a folder's *_texts.h), or
  - a wx string is made from text some other way than U, T and S (wxString("..."), _(), wxT(),
    wxString::FromUTF8, utf8_string(), ...) anywhere but the folder's own texts.h, where U, T and S
    are written.

Comments may hold Thai: they say which text a piece of code shows.

    scripts/check-texts.py [FOLDER...]    the window layer (src/ui) and the start-up (src/app) by default
"""

import pathlib
import re
import sys

THAI = re.compile(r"[\u0e00-\u0e7f]|\\u0[eE][0-7][0-9a-fA-F]|\\U00000[eE][0-7][0-9a-fA-F]|\\x[eE]0\\x[bB][89]")
RAW_START = re.compile(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(')
QUOTED_START = re.compile(r'(?:u8|u|U|L)?"')
CHAR_PREFIX = re.compile(r"(?:^|\W)(?:u8|u|U|L)$")

# What a text must not be turned into a wx string (or back) with: the catalogue goes through T,
# code texts through U and typed texts back through S, which all convert as UTF-8.
BANNED = [
    (re.compile(r'\bwxString\s*\(\s*(?:u8|u|U|L)?R?["\']'), 'wxString("...") for a text: use U(CONSTANT) or T(id)'),
    (re.compile(r"(?<![\w.>:])_\s*\("), "_() for a text: use T(id)"),
    (re.compile(r"\bwx(?:T|S|T_2)\s*\("), "wxT()/wxS() for a text: use U(CONSTANT) or T(id)"),
    (re.compile(r"\bwx(?:GetTranslation|TRANSLATE|PLURAL)\b"), "the wx catalogue for a text: use T(id) (Tr)"),
    (re.compile(r"\b(?:FromUTF8(?:Unchecked)?|FromAscii|From8BitData)\b"), "wxString::FromUTF8 and kin: use U()"),
    (re.compile(r"\bwxConvUTF8\b"), "wxConvUTF8: use U() or S()"),
    (re.compile(r"\.\s*(?:utf8_string|utf8_str|ToUTF8|ToStdString|mb_str|ToAscii)\s*\("), "utf8_string() and kin: use S()"),
]


def Tokens(text):
    """The comments and literals of C++ source, as (kind, start, end)."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            yield "comment", i, j
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            yield "comment", i, j
            i = j
            continue
        after_name = i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")
        if c in 'uUL8R"' and not after_name:
            m = RAW_START.match(text, i)
            if m:
                end = ")" + m.group(1) + '"'
                j = text.find(end, m.end())
                j = n if j < 0 else j + len(end)
                yield "literal", i, j
                i = j
                continue
            m = QUOTED_START.match(text, i)
            if m:
                j = m.end()
                while j < n and text[j] not in '"\n':
                    j += 2 if text[j] == "\\" else 1
                yield "literal", i, j + 1
                i = j + 1
                continue
        # After a name or a digit a quote is a digit separator, unless the name is an encoding prefix.
        if c == "'" and (not after_name or CHAR_PREFIX.search(text, max(0, i - 3), i)):
            j = i + 1
            while j < n and text[j] not in "'\n":
                j += 2 if text[j] == "\\" else 1
            yield "literal", i, j + 1
            i = j + 1
            continue
        i += 1


def Blanked(text, start, end):
    """The span with everything but its line breaks (and a literal's quotes) made spaces."""
    piece = text[start:end]
    inner = re.sub(r"[^\n]", " ", piece)
    if piece[-1:] in "\"'" and len(piece) > 1:
        return piece[0] + inner[1:-1] + piece[-1]
    return inner


def Check(path, shown, may_hold_thai, may_convert):
    text = path.read_text(encoding="utf-8")
    problems = []
    code, last = [], 0
    for kind, start, end in Tokens(text):
        code.append(text[last:start])
        code.append(Blanked(text, start, end))
        last = end
        if kind == "literal" and not may_hold_thai and THAI.search(text[start:end]):
            problems.append((text.count("\n", 0, start) + 1,
                             "Thai text in the code: make it a constant of the folder's texts header"))
    code.append(text[last:])
    code = "".join(code)
    if not may_convert:
        for pattern, message in BANNED:
            for m in pattern.finditer(code):
                problems.append((code.count("\n", 0, m.start()) + 1, message))
    return [f"{shown}:{line}: {message}" for line, message in sorted(problems)]


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folders = [pathlib.Path(a) for a in sys.argv[1:]] or [root / "src" / "ui", root / "src" / "app"]
    problems = []
    for folder in folders:
        if not folder.is_dir():
            print(f"{folder}: no such folder", file=sys.stderr)
            return 2
        for path in sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file()):
            relative = path.relative_to(folder)
            texts_header = path.name == "texts.h" or path.name.endswith("_texts.h")
            try:
                shown = path.relative_to(root)
            except ValueError:
                shown = path
            problems += Check(path, shown, texts_header, relative == pathlib.Path("texts.h"))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} text(s) not as src/ui/texts.h says", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
