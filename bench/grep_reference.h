// The reference of the search benchmarks: `grep -c -F` over a dump of an edition's page text.
#pragma once

#include <cstdlib>
#include <string>

#include "core/search/query.h"

namespace pv::bench {

// One argument for the shell, whatever it holds.
inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The text grep looks for: the first text of the keywords ("+" a blank; "v:" ranges skipped; of
// several terms the first, which keeps grep at its one-pattern speed); "|" alone, which every
// page matches, gives the empty text, which every line matches.
inline std::string GrepText(const std::string& keywords) {
    for (const auto& term : pv::search::SplitTerms(keywords)) {
        if (term.rfind("v:", 0) == 0) continue;
        std::string first = term.substr(0, term.find('|'));
        if (!first.empty() && first[0] == '~') first.erase(0, 1);
        if (!first.empty()) return first;
    }
    return "";
}

// Writes the page text of `table` in the database `db` into `dump`, one page per line; false
// when sqlite3 fails.
inline bool DumpPageText(const std::string& db, const std::string& table, const std::string& dump) {
    std::string command = "sqlite3 " + ShellQuote(db) + " 'SELECT content FROM " + table + "' > " + ShellQuote(dump);
    return std::system(command.c_str()) == 0;
}

// The command counting the lines that hold the keywords' first text. Into a file: grep stops at
// the first match when its output is /dev/null.
inline std::string GrepCommand(const std::string& keywords, const std::string& dump) {
    return "grep -c -F -e " + ShellQuote(GrepText(keywords)) + " " + ShellQuote(dump) + " > " +
           ShellQuote(dump + ".count");
}

}  // namespace pv::bench
