#include "core/search/highlighter.h"

#include <algorithm>
#include <map>
#include <set>

namespace pv::search {

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

Highlighter::Highlighter(std::vector<std::string> terms, std::size_t fragmentSize, std::size_t maxFragments,
                         LetterCase letterCase)
    : fragmentSize_(fragmentSize), maxFragments_(maxFragments), folded_(letterCase == LetterCase::Folded) {
    for (const auto& t : terms) {
        auto u = folded_ ? FoldAsciiCase(ToU32(t)) : ToU32(t);
        if (u.empty()) continue;
        terms_.push_back(u);
    }
    // Longer terms first, so that at one position the longest match wins.
    std::sort(terms_.begin(), terms_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (std::size_t k = 0; k < terms_.size(); ++k) {
        const auto& t = terms_[k];
        shortest_ = shortest_ ? std::min(shortest_, t.size()) : t.size();
        longest_ = std::max(longest_, t.size());
        byFirst_[t.front()].push_back(k);
    }
}

namespace {
// A mark drawn on the letter before it (Thai vowel and tone signs above or below, the Pali
// nikhahit form, combining diacritics): a highlight or a fragment never starts or ends between
// a letter and its marks, which would be drawn apart on a dotted circle.
bool IsCombining(char32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) || c == 0xF711 ||
           (c >= 0x0300 && c <= 0x036F);
}
}  // namespace

std::vector<Fragment> Highlighter::Fragments(const std::u32string& original) const {
    if (terms_.empty()) return {};
    const std::u32string text = folded_ ? FoldAsciiCase(original) : original;
    // Matched tokens, left to right, not overlapping.
    std::vector<Match> matches;
    for (std::size_t i = 0; i + shortest_ <= text.size();) {
        std::size_t length = 0;
        if (auto candidates = byFirst_.find(text[i]); candidates != byFirst_.end())
            for (std::size_t k : candidates->second) {
                const auto& term = terms_[k];
                if (term.size() <= text.size() - i && text.compare(i, term.size(), term) == 0) {
                    length = term.size();
                    break;
                }
            }
        if (length) {
            // Whole letter clusters: a term «ก» in «กิ» highlights «กิ».
            std::size_t start = i, end = i + length;
            std::size_t previous = matches.empty() ? 0 : matches.back().end;
            while (start > previous && IsCombining(text[start])) --start;
            while (end < text.size() && IsCombining(text[end])) ++end;
            matches.push_back({start, end});
            i = end;
        } else {
            ++i;
        }
    }
    if (matches.empty()) return {};
    // Fragments of the fixed size; a match belongs to the fragment where it starts and may run
    // past its end.
    // A fragment never starts on a combining mark.
    std::map<std::size_t, Fragment> byIndex;
    for (const auto& m : matches) {
        std::size_t index = m.start / fragmentSize_;
        auto& f = byIndex[index];
        if (f.matches.empty()) {
            f.start = index * fragmentSize_;
            while (f.start > 0 && IsCombining(text[f.start])) --f.start;
        }
        f.matches.push_back(m);
        f.end = std::max(std::min(text.size(), f.start + fragmentSize_), m.end);
    }
    // An excerpt shows its fragment from the start to its last match: the start reaches back to
    // the beginning of its word (after a space, within a few letters), so that no excerpt begins
    // inside a word ("ทติ." of วทติ), but never into the shown part of the fragment before.
    auto isSpace = [](char32_t c) { return c == U' ' || c == U'\n' || c == U'\t' || c == U'\r' || c == 0x00A0; };
    constexpr std::size_t WORD_REACH = 24;
    std::size_t shownBefore = 0;
    for (auto& [index, f] : byIndex) {
        std::size_t start = f.start;
        if (start < shownBefore) {
            // The fragment before ends in a match that runs into this one (ภควา across the
            // boundary): this one begins at the next word after that match, not inside it.
            start = shownBefore;
            while (start < f.matches.front().start && !isSpace(text[start - 1])) ++start;
            f.start = start;
        } else {
            const std::size_t reach = std::max(start > WORD_REACH ? start - WORD_REACH : 0, shownBefore);
            while (start > reach && !isSpace(text[start - 1])) --start;
            if (start == 0 || isSpace(text[start - 1])) f.start = start;
        }
        shownBefore = f.matches.back().end;
    }
    // Score: distinct terms, then matches; the best few, shown in text order.
    std::vector<Fragment> all;
    for (auto& [index, f] : byIndex) all.push_back(std::move(f));
    auto score = [&](const Fragment& f) {
        std::set<std::u32string> distinct;
        for (const auto& m : f.matches) distinct.insert(text.substr(m.start, m.end - m.start));
        return std::make_pair(distinct.size(), f.matches.size());
    };
    std::stable_sort(all.begin(), all.end(), [&](const Fragment& a, const Fragment& b) { return score(a) > score(b); });
    if (all.size() > maxFragments_) all.resize(maxFragments_);
    std::sort(all.begin(), all.end(), [](const Fragment& a, const Fragment& b) { return a.start < b.start; });
    return all;
}

std::string Highlighter::Excerpts(const std::string& text, const MyHtmlFormatter& formatter) const {
    std::u32string u = ToU32(text);
    return formatter.Format(u, Fragments(u));
}

MyHtmlFormatter::MyHtmlFormatter(std::string tagName, std::string attributes, std::string separator,
                                 std::string className, std::string termClass)
    : tag_(std::move(tagName)),
      attributes_(std::move(attributes)),
      separator_(std::move(separator)),
      className_(std::move(className)),
      termClass_(std::move(termClass)) {}

std::string MyHtmlFormatter::Format(const std::u32string& text, const std::vector<Fragment>& fragments) const {
    std::map<std::u32string, int> termNumbers;  // shared by the fragments of one call
    std::string out;
    for (std::size_t f = 0; f < fragments.size(); ++f) {
        if (f) out += separator_;
        std::size_t offset = fragments[f].start;
        for (const auto& m : fragments[f].matches) {
            if (m.start > offset) out += ToUtf8(text.substr(offset, m.start - offset));
            std::u32string token = text.substr(m.start, m.end - m.start);
            auto [it, added] = termNumbers.try_emplace(token, int(termNumbers.size()));
            out += "<" + tag_ + " " + attributes_ + " class=\"" + className_ + " " + termClass_ +
                   std::to_string(it->second) + "\">" + EscapeHtml(ToUtf8(token)) + "</" + tag_ + ">";
            offset = std::max(offset, m.end);
        }
    }
    return out;
}

}  // namespace pv::search
