/*
 * Turns a look-up's answer into an HTML fragment and holds the one look-up object its callers
 * share. A problem takes precedence over an empty result, and an empty result over the list of
 * definitions. The fragment has no html or body tags, so the caller supplies the page around it.
 */
#include "ui/dict/word_definitions.h"
#include "ui/dict/dict_texts.h"

#include <algorithm>

namespace pv::ui::dict {

namespace {
// One pass over the source text, so the ampersands it writes are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c".
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}
}  // namespace

std::string DefinitionsHtml(const std::string& word, const std::vector<pv::dict::WordDefinition>& found,
                            const std::string& problem, const ThemeColours& theme) {
    // The entry's colours were chosen for a light ground; a dark one gets their legible variants.
    auto colour = [&theme](const char* light) { return theme.dark ? LegibleOn(light, theme.background) : light; };
    std::string html;
    if (!problem.empty()) {
        html += "<p>" + Escape(problem) + "</p>";
    } else if (found.empty()) {
        html += "<p><b>" + Escape(word) + WORD_NOT_FOUND_HTML;
    } else {
        // A compound split at junctions the look-up guessed: the reader weighs the parts.
        if (std::any_of(found.begin(), found.end(), [](const auto& d) { return d.guess; }))
            html +=
                "<p><font color=\"" + colour("#A05A00") + "\">" + Escape(std::string(SPLIT_GUESS_NOTE)) + "</font></p>";
        std::string form;
        for (const auto& d : found) {
            // A heading is written when the form changes from the definition before, so equal
            // forms must stand together to share one: a, a, b gives two headings, a, b, a gives
            // three. An empty form at the start gets none.
            if (d.form != form) {
                form = d.form;
                html += "<p><font color=\"" + colour("#7A4A00") + "\"><b>" + Escape(form) + "</b></font></p>";
            }
            html += "<p><b>" + Escape(d.lemma) + "</b> <i>" + Escape(d.pos) + "</i>";
            if (!d.construction.empty())
                html += "<br><font color=\"" + colour("#555555") + "\">" + Escape(d.construction) + "</font>";
            if (!d.meaning.empty()) html += "<br>" + Escape(d.meaning);
            html += "</p>";
        }
    }
    return html;
}

namespace {
std::unique_ptr<pv::dict::WordLookup>& Shared() {
    static std::unique_ptr<pv::dict::WordLookup> lookup;
    return lookup;
}
}  // namespace

// The reference holds until `UseWordLookup` replaces the object, so fetch it anew for each use.
// After a null replacement the next call opens the installed one again.
pv::dict::WordLookup& SharedWordLookup() {
    if (!Shared()) Shared() = pv::dict::WordLookup::OpenInstalled();
    return *Shared();
}

void UseWordLookup(std::unique_ptr<pv::dict::WordLookup> lookup) { Shared() = std::move(lookup); }

}  // namespace pv::ui::dict
