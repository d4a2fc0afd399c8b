/*
 * Turns typed keywords into SELECT statements with bound arguments, and into the words to
 * highlight or show again. Keywords split at whitespace become terms; each term that yields a
 * condition is joined to the others with AND, while alternatives, volumes and books inside one
 * condition are joined with OR. Both statement builders share AddTextTerm for text and add their
 * own filter, by volume list or by "v:" terms. Placeholders are anonymous, so arguments must be
 * pushed in the order their "?" appear in the SQL. The functions keep no state between calls.
 */
#include "core/search/query.h"

#include <cctype>
#include <sstream>

#include "core/utils/strings.h"
#include "core/utils/thai_text.h"

namespace pv::search {

namespace {
bool IsBlank(const std::string& s) {
    // The bytes are read as unsigned because isspace is undefined for negative values, which UTF-8
    // Thai text gives where char is signed. An empty string counts as blank.
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty string gives one empty part.
// Callers decide what an empty part means.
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

std::string Like(const std::string& text) { return "%" + text + "%"; }

// Alternatives and plain terms on a column; returns false when the term adds no condition.
bool AddTextTerm(const std::string& term, const std::string& column, bool exclusions,
                 std::vector<std::string>& conditions, std::vector<SqlArgument>& args) {
    // The bar is tested before the tilde, so in a term with alternatives a leading "~" is searched
    // as ordinary text.
    if (term.find('|') != std::string::npos) {
        std::string group;
        for (const auto& alternative : SplitAt(term, '|')) {
            // A blank alternative would become "%%" or "% %" and widen the group to nearly every
            // row, so "a|" searches for "a" alone.
            if (IsBlank(alternative)) continue;
            group += (group.empty() ? "" : " OR ") + column + " LIKE ?";
            args.push_back(Like(alternative));
        }
        // Only blank alternatives were found, so no argument has been pushed and both lists are
        // unchanged.
        if (group.empty()) return false;
        // AND binds tighter than OR, so the group needs its parentheses once Join puts other
        // conditions beside it.
        conditions.push_back("(" + group + ")");
        return true;
    }
    if (exclusions && !term.empty() && term[0] == '~') {
        conditions.push_back(column + " NOT LIKE ?");
        args.push_back(Like(term.substr(1)));
        return true;
    }
    conditions.push_back(column + " LIKE ?");
    args.push_back(Like(term));
    return true;
}

std::string Join(const std::vector<std::string>& conditions) {
    std::string out;
    for (const auto& c : conditions) out += (out.empty() ? "" : " AND ") + c;
    return out;
}

// "1,3-4" -> books 1, 3, 4; nothing when any element is malformed.
std::vector<int> BookList(const std::string& list) {
    // A range is cut at 1000 books: "1-5000" gives 1 to 1000.
    std::vector<int> books;
    auto number = [](const std::string& s, int& out) {
        // At most six digits, so stoi below cannot overflow.
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        out = std::stoi(s);
        return true;
    };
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
        // Done after the split, so "a+b c" gives the two terms "a b" and "c", and the first is
        // matched as one phrase.
        for (char& c : term)
            if (c == '+') c = ' ';
        terms.push_back(term);
    }
    return terms;
}

Statement PrepareStatement(const std::string& table, const std::vector<std::string>& terms,
                           const std::vector<int>& volumes, bool buddhawaj) {
    Statement s;
    std::vector<std::string> conditions;
    const std::string column = buddhawaj ? "buddhawaj" : "content";
    for (const auto& term : terms) AddTextTerm(term, column, true, conditions, s.arguments);
    if (!volumes.empty()) {
        std::string group;
        for (int v : volumes) {
            group += (group.empty() ? "" : " OR ") + std::string("volume = ?");
            // Volumes come as indices from 0 while the column counts from 1, so index 0 is bound
            // as Pad2(1). An empty list adds no volume condition.
            s.arguments.push_back(Pad2(v + 1));
        }
        conditions.push_back("(" + group + ")");
    }
    // No condition at all: every row (a WHERE clause that always holds keeps the form).
    s.sql = "SELECT * FROM " + table + " WHERE " + (conditions.empty() ? "1" : Join(conditions));
    return s;
}

Statement PrepareFiveBooksStatement(const std::vector<std::string>& terms) {
    Statement s;
    std::vector<std::string> conditions;
    for (const auto& term : terms) {
        // "v:1,3-4" becomes three "book = ?" tests with 1, 3 and 4, bound as they were typed. Two
        // "v:" terms are joined with AND, so a row must satisfy both.
        if (term.rfind("v:", 0) == 0) {
            auto books = BookList(term.substr(2));
            // A malformed list, or only ranges from a later to an earlier book: no condition.
            if (books.empty()) continue;
            std::string group;
            for (int b : books) {
                group += (group.empty() ? "" : " OR ") + std::string("book = ?");
                s.arguments.push_back(b);
            }
            conditions.push_back("(" + group + ")");
            continue;
        }
        // Exclusions are off here: "~" is part of the searched text.
        AddTextTerm(term, "content", false, conditions, s.arguments);
    }
    s.sql = "SELECT * FROM speech WHERE " + (conditions.empty() ? std::string("1") : Join(conditions));
    return s;
}

std::vector<std::string> HighlightTerms(const std::string& keywords) {
    std::vector<std::string> out;
    for (const auto& term : SplitTerms(keywords)) {
        // Book filters are not text to be found on a page.
        if (term.rfind("v:", 0) == 0) continue;
        // "+" stands for a blank: «เอวํ+เม» highlights เอวํ and เม wherever each stands.
        for (const auto& part : SplitAt(term, '|')) {
            std::istringstream words(part);
            std::string word;
            while (words >> word) out.push_back(ConvertToThaiSearch(word, true));
        }
    }
    return out;
}

// Drops the "v:" terms and reduces whitespace to single blanks, but leaves "+" and "|" as typed:
// "a+b  v:1 c" gives "a+b c".
std::string CleanKeywords(const std::string& keywords) {
    std::string out;
    std::istringstream in(keywords);
    std::string term;
    while (in >> term)
        if (term.rfind("v:", 0) != 0) out += (out.empty() ? "" : " ") + term;
    return out;
}

}  // namespace pv::search
