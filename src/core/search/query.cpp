/*
 * Turns typed keywords into SQL text plus a list of arguments, and reads the same keyword syntax
 * for highlighting and for the word report. SplitTerms cuts the keywords into terms; both
 * statement builders pass them through AddTextTerm and TextTest, which append to one list of
 * conditions and one of arguments. Each "?" finds its argument by position alone, so a condition
 * and its arguments must be appended in the same order. Search text goes into the arguments, while
 * table and column names are written into the SQL as given.
 */
#include "core/search/query.h"

#include <cctype>
#include <sstream>
#include <string_view>

#include "core/utils/strings.h"
#include "core/utils/thai_text.h"

namespace pv::search {

namespace {
// An empty string counts as blank, so "a||b" and "a| |b" both lose their middle part.
bool IsBlank(const std::string& s) {
    // The bytes are read as unsigned because std::isspace is undefined for negative values, which
    // bytes of Thai text would give where char is signed.
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

// Empty parts are kept and there is at least one part: "" gives one empty string, "a||b" gives
// "a", "" and "b". BookList relies on this to notice a missing number.
std::vector<std::string> SplitAt(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string Like(const std::string& text) { return "%" + text + "%"; }

// The test of one text on a column, "<column> LIKE ?" or the matching's own; its argument added.
// `counted`: the statement's first "@" term that is not excluded has been met.
std::string TextTest(const std::string& text, const std::string& column, const TermMatching* matching,
                     std::vector<SqlArgument>& args, bool& counted, bool excluded = false) {
    // "+@vinaya": a dictionary word is a word already; the blanks around it add nothing.
    const std::string word = Trimmed(text);
    // Without a wordArgument the term goes on to the tests below with its "@" still in the text.
    if (matching && IsWordTerm(word) && matching->wordArgument) {
        // The flag is set even when the plain word test follows, on another column or without
        // countedWordArgument; otherwise a later "@" term could be counted in place of the first.
        if (!excluded && !counted) {
            counted = true;
            if (column == "content" && matching->countedWordArgument) {
                args.push_back(matching->countedWordArgument(word.substr(1)));
                return "pv_term(?, content, rowid)";
            }
        }
        args.push_back(matching->wordArgument(word.substr(1)));
        return "pv_term(?, " + column + ")";
    }
    // looseRows gets the first chance on the page text; when it answers nullopt, the term falls
    // through to the test of each page.
    if (matching && matching->loose) {
        if (column == "content" && matching->looseRows)
            if (auto rows = matching->looseRows(text)) {
                args.push_back(std::move(*rows));
                return "pv_rows(?, rowid)";
            }
        args.push_back("L\n" + text);
        return "pv_term(?, " + column + ")";
    }
    args.push_back(Like(text));
    return column + " LIKE ?";
}

// Alternatives and plain terms on a column; returns false when the term adds no condition.
bool AddTextTerm(const std::string& term, const std::string& column, bool exclusions, const TermMatching* matching,
                 std::vector<std::string>& conditions, std::vector<SqlArgument>& args, bool& counted) {
    // "|" is looked for before "~", so a leading "~" makes an exclusion only in a term without
    // alternatives.
    if (term.find('|') != std::string::npos) {
        std::string group;
        for (const auto& alternative : SplitAt(term, '|')) {
            if (IsBlank(alternative)) continue;
            group += (group.empty() ? "" : " OR ") + TextTest(alternative, column, matching, args, counted);
        }
        if (group.empty()) return false;
        // The brackets are needed because Join puts AND between conditions and AND binds tighter
        // than OR. "a|b" becomes "(content LIKE ? OR content LIKE ?)" with the arguments "%a%" and
        // "%b%".
        conditions.push_back("(" + group + ")");
        return true;
    }
    if (exclusions && !term.empty() && term[0] == '~') {
        // Passing excluded as true keeps this word from being taken as the counted one, since its
        // forms are not on the pages found.
        const std::string test = TextTest(term.substr(1), column, matching, args, counted, true);
        // "x LIKE ?" as "x NOT LIKE ?", as the statement has always read.
        conditions.push_back(test.ends_with(" LIKE ?") ? column + " NOT LIKE ?" : "NOT " + test);
        return true;
    }
    conditions.push_back(TextTest(term, column, matching, args, counted));
    return true;
}

std::string Join(const std::vector<std::string>& conditions) {
    std::string out;
    for (const auto& c : conditions) out += (out.empty() ? "" : " AND ") + c;
    return out;
}

// "1,3-4" -> books 1, 3, 4; nothing when any element is malformed.
std::vector<int> BookList(const std::string& list) {
    std::vector<int> books;
    // Accepts one to six digits and nothing else; the length limit keeps std::stoi from
    // overflowing.
    auto number = [](const std::string& s, int& out) {
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        out = std::stoi(s);
        return true;
    };
    // "-3" splits into "" and "3" and "1-2-3" into three parts, so both are malformed. A range
    // adds at most 1000 books: "1-5000" gives 1 to 1000.
    for (const auto& element : SplitAt(list, ',')) {
        auto parts = SplitAt(element, '-');
        int a = 0, b = 0;
        if (parts.size() == 1 && number(parts[0], a)) {
            books.push_back(a);
        } else if (parts.size() == 2 && number(parts[0], a) && number(parts[1], b)) {
            // A range whose first book is after its last selects no book.
            for (int n = a; n <= b && n - a < 1000; ++n) books.push_back(n);
        } else {
            return {};
        }
    }
    return books;
}
}  // namespace

std::vector<std::string> SplitTerms(const std::string& keywords) {
    std::vector<std::string> terms;
    std::istringstream in(keywords);
    std::string term;
    while (in >> term) {
        // @"dhamma 2": the words up to the closing quote are one term.
        if (auto open = term.find("@\""); open != std::string::npos) {
            // The stream has already cut the quoted word at its blanks: @"dhamma 2" arrives as
            // @"dhamma and 2", is joined with one blank, and becomes @dhamma 2 once the quotes are
            // erased. Without a closing quote, all the remaining words join the term.
            std::string more;
            while (term.find('"', open + 2) == std::string::npos && in >> more) term += " " + more;
            term.erase(open + 1, 1);
            if (auto close = term.find('"', open + 1); close != std::string::npos) term.erase(close, 1);
        }
        // Done after the splitting, so that "a+b" stays one term, "a b", instead of becoming two.
        for (char& c : term)
            if (c == '+') c = ' ';
        terms.push_back(term);
    }
    return terms;
}

bool IsWordTerm(std::string_view term) { return term.size() > 1 && term[0] == '@'; }

// Walks terms and alternatives from left to right, the order in which TextTest meets them, so that
// both settle on the same word. An excluded "~@word" does not begin with "@" and is passed over.
std::string FirstWordTerm(const std::string& keywords) {
    for (const auto& term : SplitTerms(CleanKeywords(keywords)))
        for (std::size_t start = 0;;) {
            const auto bar = term.find('|', start);
            std::string part = term.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // For a part of blanks alone find_first_not_of gives npos; the min turns that into the
            // whole length and the part becomes empty.
            part.erase(0, std::min(part.find_first_not_of(' '), part.size()));
            if (IsWordTerm(part)) return part.substr(1);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    return {};
}

Statement PrepareStatement(const std::string& table, const std::vector<std::string>& terms,
                           const std::vector<int>& volumes, bool buddhawaj, const TermMatching* matching) {
    Statement s;
    std::vector<std::string> conditions;
    const std::string column = buddhawaj ? "buddhawaj" : "content";
    bool counted = false;
    for (const auto& term : terms) AddTextTerm(term, column, true, matching, conditions, s.arguments, counted);
    if (!volumes.empty()) {
        std::string group;
        for (int v : volumes) {
            group += (group.empty() ? "" : " OR ") + std::string("volume = ?");
            // Indices count from 0 and the column from 1: index 4 is bound as Pad2(5). These
            // arguments follow those of the terms, as the volume condition does.
            s.arguments.push_back(Pad2(v + 1));
        }
        conditions.push_back("(" + group + ")");
    }
    // No condition at all: every row (a WHERE clause that always holds keeps the form).
    s.sql = "SELECT * FROM " + table + " WHERE " + (conditions.empty() ? "1" : Join(conditions));
    return s;
}

// With exclusions off, "~a" is an ordinary term whose "~" belongs to the searched text.
Statement PrepareFiveBooksStatement(const std::vector<std::string>& terms, const TermMatching* matching) {
    Statement s;
    std::vector<std::string> conditions;
    bool counted = false;
    for (const auto& term : terms) {
        if (term.rfind("v:", 0) == 0) {
            auto books = BookList(term.substr(2));
            // A malformed list, or only ranges from a later to an earlier book: no condition.
            if (books.empty()) continue;
            std::string group;
            for (int b : books) {
                group += (group.empty() ? "" : " OR ") + std::string("book = ?");
                // The book number is bound as the int the user typed, without the shift and
                // padding that PrepareStatement gives its volumes.
                s.arguments.push_back(b);
            }
            conditions.push_back("(" + group + ")");
            continue;
        }
        AddTextTerm(term, "content", false, matching, conditions, s.arguments, counted);
    }
    // The text must begin with "SELECT * FROM ", because SearchJob::Run replaces that beginning
    // with its own columns and throws when it is missing.
    s.sql = "SELECT * FROM speech WHERE " + (conditions.empty() ? std::string("1") : Join(conditions));
    return s;
}

std::vector<std::string> HighlightTerms(const std::string& keywords) { return HighlightTerms(keywords, {}); }

std::vector<std::string> HighlightTerms(const std::string& keywords,
                                        const std::function<std::vector<std::string>(const std::string&)>& forms) {
    std::vector<std::string> out;
    for (const auto& term : SplitTerms(keywords)) {
        if (term.rfind("v:", 0) == 0) continue;
        // "+" stands for a blank: «เอวํ+เม» highlights เอวํ and เม wherever each stands.
        for (const auto& part : SplitAt(term, '|')) {
            if (std::string word = Trimmed(part); forms && IsWordTerm(word)) {
                try {
                    for (const auto& form : forms(word.substr(1))) out.push_back(ConvertToThaiSearch(form, true));
                } catch (const std::exception&) {
                    // An unknown word has no forms to mark; its search says so.
                }
                // The forms stand in for the word, so its own "@" text is not added as well.
                continue;
            }
            std::istringstream words(part);
            std::string word;
            while (words >> word) out.push_back(ConvertToThaiSearch(word, true));
        }
    }
    return out;
}

// Quoted words are cut and joined again here with their quotes in place, so SplitTerms can still
// read the result.
std::string CleanKeywords(const std::string& keywords) {
    std::string out;
    std::istringstream in(keywords);
    std::string term;
    while (in >> term)
        if (term.rfind("v:", 0) != 0) out += (out.empty() ? "" : " ") + term;
    return out;
}

}  // namespace pv::search
