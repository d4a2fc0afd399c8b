// search and search-compare: the search window's search and the search-and-compare window's
// comparison, on the search models.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/compare/matching.h"
#include "core/search/edition_holdings.h"
#include "core/search/edition_models.h"
#include "core/search/typed_word.h"
#include "core/search/word_forms.h"
#include "core/search/word_list.h"
#include "operations.h"

namespace pv::cli {

namespace {
// A number column's value as Number reads it; the common form (digits alone) without the copy.
int WholeNumber(std::string_view text) {
    int n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
    return Number(std::string(text));
}

void AppendNumber(std::string& out, int n) {
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
}

// "1 2  3" as "1,2,3": the words of an items column, split at white space as a stream splits them.
void AppendNumberList(std::string& out, std::string_view words) {
    constexpr std::string_view SPACE = " \t\n\v\f\r";
    bool first = true;
    for (std::size_t at = words.find_first_not_of(SPACE); at != std::string_view::npos;
         at = words.find_first_not_of(SPACE, at)) {
        std::size_t end = std::min(words.find_first_of(SPACE, at), words.size());
        if (!first) out += ',';
        first = false;
        AppendNumber(out, WholeNumber(words.substr(at, end - at)));
        at = end;
    }
}
}  // namespace

int RunSearch(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const auto& args = in.words;
    auto model = search::SearchModelCreator::CreateForCode({}, args[1], UserDataPaths{});
    if (!model) throw std::invalid_argument("no search for edition " + args[1]);
    if (in.volumes) {
        model->mode = MODE_CUSTOM;
        const std::string& list = *in.volumes;
        const int count = int(model->volumes.size());
        for (std::size_t start = 0;;) {
            auto comma = list.find(',', start);
            int volume = Number(list.substr(start, comma == std::string::npos ? comma : comma - start), "--volumes");
            if (volume < 1 || volume > count)
                throw UsageError("--volumes: " + args[1] + " has volumes 1 to " + std::to_string(count) + ", not " +
                                 std::to_string(volume));
            model->selectedVolumes.push_back(volume - 1);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    std::optional<int> page;
    if (in.resultPage) page = Number(*in.resultPage, "--page");
    model->loose = in.loose;
    model->StartNewSearch(args[2]);
    auto worker = model->MakeWorker(args[2], in.buddhawaj && model->HasBuddhawaj());
    // --plain: the statement as it stands, every column read; else the fast operator with compact
    // records (the result page reads its own page texts).
    // The word report of an "@" search is counted as the search reads the pages (--plain: from
    // the records afterwards, as the result page does without one).
    search::WordReport report;
    model->results = in.plain ? worker->Run(search::LikeOperator::Sqlite, search::RecordContent::Whole)
                              : worker->Run(search::LikeOperator::Fast, search::RecordContent::Compact, &report);
    if (!report.lemma.empty()) model->Cache()->StoreReport(model->Cache()->Generation(), std::move(report));
    if (page && (*page < 1 || *page > model->GetPages()))
        throw UsageError("--page: no result page " + *in.resultPage + " (" + std::to_string(model->GetPages()) +
                         " pages)");
    std::cout << nlohmann::json{{"results", model->results.size()}}.dump() << "\n";
    // One line per result, numbers only: written directly, in the form (and key order) of the JSON
    // library's output, without building an object per line.
    std::string lines;
    lines.reserve(model->results.size() * 48);
    int number = 0;
    for (const auto& r : model->results) {
        lines += "{\"items\":[";
        AppendNumberList(lines, r.items);
        lines += "],\"number\":";
        AppendNumber(lines, ++number);
        lines += ",\"page\":";
        AppendNumber(lines, WholeNumber(r.page));
        lines += ",\"volume\":";
        AppendNumber(lines, WholeNumber(r.volume));
        lines += "}\n";
    }
    std::cout << lines;
    if (page) {
        model->DisplayNow(*page);
        std::cout << model->MakeHtmlResults(*page) << "\n";
    }
    return 0;
}

int RunForms(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const std::string &code = in.words[1], &word = in.words[2];
    auto model = search::SearchModelCreator::CreateForCode({}, code, UserDataPaths{});
    if (!model) throw UsageError("EDITION: no search for edition '" + code + "'");
    const search::WordForms forms = search::InstalledFormsOf(word);
    // The search of the window's "@" term: the lemma itself, every form of it.
    model->loose = in.loose;
    auto worker = model->MakeWorker("@\"" + forms.lemma + "\"", false);
    search::WordReport report;
    worker->Run(search::LikeOperator::Fast, search::RecordContent::Compact, &report);
    const auto& counts = report.counts;
    std::cout << nlohmann::ordered_json{{"lemma", forms.lemma}, {"forms", counts.size()}}.dump() << "\n";
    for (const auto& c : counts)
        std::cout << nlohmann::ordered_json{{"form", c.form}, {"pages", c.pages}, {"hits", c.hits}}.dump() << "\n";
    return 0;
}

int RunWords(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const std::string &code = in.words[1], &text = in.words[2];
    if (!search::SearchModelCreator::CreateForCode({}, code, UserDataPaths{}))
        throw UsageError("EDITION: no search for edition '" + code + "'");
    // What the search box offers for the same text: the words that begin with its last word.
    const auto typed = search::WordBeingTyped(text);
    std::vector<search::WordCount> words;
    if (typed) words = search::WordList::OfEdition(code).Complete(typed->word);
    std::cout << nlohmann::ordered_json{{"typed", typed ? typed->word : ""}, {"words", words.size()}}.dump() << "\n";
    for (const auto& w : words)
        std::cout << nlohmann::ordered_json{{"word", w.word}, {"count", w.count}}.dump() << "\n";
    return 0;
}

int RunEditions(const Invocation& in) {
    LoadCatalogue(in, {});
    for (const auto& h : search::HoldingsOfDataSet())
        std::cout << nlohmann::ordered_json{{"code", h.code},
                                            {"name", h.name},
                                            {"volumes", h.volumes},
                                            {"script", h.romanScript || h.english ? "roman" : "thai"},
                                            {"language", h.paliText || h.standIn ? "pali"
                                                         : h.english             ? "english"
                                                                                 : "thai"},
                                            {"standIn", h.standIn}}
                         .dump()
                  << "\n";
    return 0;
}

int RunSearchCompare(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const std::string &code1 = in.words[1], &text1 = in.words[2], &code2 = in.words[3], &text2 = in.words[4];
    for (auto [code, name] : {std::pair{&code1, "EDITION1"}, std::pair{&code2, "EDITION2"}})
        if (!search::SearchModelCreator::CreateForCode({}, *code, UserDataPaths{}))
            throw UsageError(std::string(name) + ": no search for edition '" + *code + "'");
    auto texts = compare::TrimTexts(text1, text2);
    if (!compare::CanCompare(texts))
        throw UsageError(texts.first.empty() ? "TEXT1: empty" : "TEXT2: empty without its '~'");
    auto comparison = compare::Compare(code1, text1, code2, text2);
    std::cout << nlohmann::json{{"pairs", comparison.pairs.size()},
                                {"count1", comparison.count1},
                                {"count2", comparison.count2}}
                     .dump()
              << "\n";
    for (const auto& p : comparison.pairs)
        std::cout << nlohmann::json{p.volume1, p.page1, p.item1, p.volume2, p.page2, p.item2}.dump() << "\n";
    return 0;
}

}  // namespace pv::cli
