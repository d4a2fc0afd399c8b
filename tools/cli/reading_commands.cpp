// page, compare, print and save: the reading window's page, its comparison step, its printing and
// its saving, on the reading model.
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/catalogue/contents.h"
#include "core/catalogue/editions.h"
#include "core/read/commentary_links.h"
#include "core/read/model.h"
#include "core/read/page_export.h"
#include "core/read/page_script.h"
#include "core/read/translation_pages.h"
#include "core/utils/file_io.h"
#include "core/utils/thai_text.h"
#include "operations.h"

namespace pv::cli {

namespace {

// The volume argument `name` checked against the edition of `model`.
void CheckVolume(read::Model& model, int volume, const std::string& name) {
    // A page count of zero or less is taken to mean that the edition lacks the volume.
    if (model.GetTotalPages(volume) <= 0)
        throw UsageError(name + ": " + model.Code() + " has no volume " + std::to_string(volume));
}

// The script of --script for the pages of `model`; none without it. Wrong usage for another
// name or an edition that is not Pali.
std::optional<read::Script> ChosenScript(const Invocation& in, const read::Model& model) {
    if (!in.script) return std::nullopt;
    auto script = read::ParseScript(*in.script);
    if (!script) throw UsageError("--script: roman or thai, not '" + *in.script + "'");
    if (!read::PaliScriptOf(model.Code())) throw UsageError("--script: " + model.Code() + " is not a Pali edition");
    return script;
}

}  // namespace

int RunPage(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const auto& args = in.words;
    int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE");
    read::Model model(args[1]);
    const auto script = ChosenScript(in, model);
    int section = model.GetSection(volume, page);
    auto [title, subtitle] = model.GetTitles(volume, section);
    std::string text = model.GetPage(volume, page), formatter = model.GetFormatter(volume, page);
    if (script) {
        // The page as the reading window shows it in that script, its formatting on the same letters.
        ScriptMap map;
        text = read::InScript(text, *read::PaliScriptOf(model.Code()), *script, &map);
        formatter = read::MapFormatter(formatter, map);
    }
    nlohmann::json out = {{"edition", model.Code()},
                          {"volume", volume},
                          {"page", page},
                          {"items", model.GetItems(volume, page)},
                          {"section", section},
                          {"formatter", formatter},
                          // In standard letters, as every text that leaves the program: the private-use
                          // forms are for the program's own font on screen.
                          {"title", ToStandardLetters(title)},
                          {"subtitle", ToStandardLetters(subtitle)},
                          {"text", ToStandardLetters(text)}};
    if (script) out["script"] = *in.script;
    // The sutta or chapter the title line names, when the data set has the edition's contents.
    if (auto unit = EditionUnitTitle(model.Code(), volume, page)) out["sutta"] = ToStandardLetters(*unit);
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

int RunPrintOrSave(const Invocation& in) {
    // The same document and text as the reading window's print and save.
    LoadCatalogue(in, {.tables = true});
    const auto& args = in.words;
    const bool print = args[0] == "print";
    int volume = Number(args[2], "VOLUME"), first = Number(args[3], "FIRST"), last = Number(args[4], "LAST");
    read::Model model(args[1]);
    const auto script = ChosenScript(in, model);
    CheckVolume(model, volume, "VOLUME");
    int pages = model.GetTotalPages(volume);
    for (auto [page, name] : {std::pair{first, "FIRST"}, std::pair{last, "LAST"}})
        if (page < 1 || page > pages)
            throw UsageError(std::string(name) + ": volume " + args[2] + " has pages 1 to " + std::to_string(pages) +
                             ", not " + std::to_string(page));
    read::PageRange range{first - 1, last - 1, in.separators, false};
    if (print) {
        std::string error = read::ConvertHtmlToPdf(read::MakePrintDocument(model, volume, range, script), *in.pdfFile);
        if (!error.empty()) throw std::runtime_error("printing failed: " + error);
    } else {
        WriteFileAtomically(*in.textFile, read::MakeSavedText(model, volume, range, script));
    }
    std::cout << nlohmann::json{{"edition", model.Code()},
                                {"volume", volume},
                                {"pages", read::PageNumbers(range)},
                                {"file", print ? *in.pdfFile : *in.textFile}}
                     .dump()
              << "\n";
    return 0;
}

int RunCompare(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const auto& args = in.words;
    int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE"), item = Number(args[4], "ITEM");
    read::Model model(args[1]);
    CheckVolume(model, volume, "VOLUME");
    auto pivot = model.ConvertToPivot(volume, page, item);
    read::VolumeAndPage target;
    if (pivot.volume != 0) {
        model.SetCode(args[5]);
        target = model.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
    } else {
        read::Model check(args[5]);  // an unknown target is still an error
    }
    nlohmann::json out = {{"pivot", {pivot.volume, pivot.item, pivot.sub}},
                          {"volume", target.volume},
                          {"page", target.volume ? target.page : 0}};
    std::cout << out.dump() << "\n";
    return 0;
}

int RunCommentary(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const auto& args = in.words;
    int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE");
    const Edition* edition = FindEdition(args[1]);
    if (!edition) throw UsageError("EDITION: no edition " + args[1]);
    auto print = [](const read::ExplainingPage& p) {
        std::cout << nlohmann::json{{"edition", p.code},
                                    {"volume", p.volume},
                                    {"page", p.page},
                                    {"paragraphs", p.paragraphs}}
                         .dump()
                  << "\n";
    };
    if (edition->commentaryLevel) {
        // A commentary page: the root pages its paragraphs explain.
        read::CommentaryEngine commentary(edition->Code());
        if (commentary.GetTotalPages(volume) <= 0) throw UsageError("VOLUME: " + args[1] + " has no volume " + args[2]);
        read::Model root(edition->commentaryOf);
        std::vector<read::ExplainingPage> pages;
        for (const auto& place : commentary.ParagraphsOnPage(volume, page)) {
            auto pivot = commentary.ConvertToPivot(volume, page, place.item);
            if (pivot.volume == 0) continue;
            auto there = root.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
            if (there.volume == 0) continue;
            if (pages.empty() || pages.back().volume != there.volume || pages.back().page != there.page)
                pages.push_back({root.Code(), there.volume, there.page, {}});
            if (std::find(pages.back().paragraphs.begin(), pages.back().paragraphs.end(), pivot.item) ==
                pages.back().paragraphs.end())
                pages.back().paragraphs.push_back(pivot.item);
        }
        for (const auto& p : pages) print(p);
        return 0;
    }
    const Edition* explaining = CommentaryOf(edition->Code(), in.tika ? 2 : 1);
    if (!explaining) throw UsageError("EDITION: no commentary explains " + args[1]);
    // A data set without the commentaries says so whatever the volume asked for.
    read::CommentaryEngine commentary(explaining->Code());
    read::Model root(args[1]);
    CheckVolume(root, volume, "VOLUME");
    for (const auto& p : read::ExplainingPages(root, volume, page, commentary)) print(p);
    return 0;
}

int RunTranslation(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const auto& args = in.words;
    int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE");
    const Edition* edition = FindEdition(args[1]);
    if (!edition) throw UsageError("EDITION: no edition " + args[1]);
    const std::string language = in.language.value_or("en");
    const Edition* translation = edition->translationOf ? edition : nullptr;
    if (!translation)
        for (const Edition* candidate : read::TranslationsReaching(edition->Code()))
            if (language == candidate->language) translation = candidate;
    if (!translation) throw UsageError("EDITION: no translation into " + language + " of " + args[1]);
    read::TranslationEngine engine(translation->Code());
    // The page of the translation beside the edition's page (another Pali edition's through the pivot).
    if (translation != edition) {
        read::Model model(edition->Code());
        if (model.GetTotalPages(volume) <= 0) throw UsageError("VOLUME: " + args[1] + " has no volume " + args[2]);
        auto at = read::TranslationPage(model, *translation, volume, page);
        if (!at) return 0;  // a page with no place in the root: nothing translated beside it
        std::tie(volume, page) = *at;
    } else if (engine.GetTotalPages(volume) <= 0) {
        throw UsageError("VOLUME: " + args[1] + " has no volume " + args[2]);
    }
    for (const auto& segment : engine.SegmentsOnPage(volume, page))
        std::cout << nlohmann::json{{"segment", segment.id}, {"pali", segment.pali}, {"text", segment.text}}.dump()
                  << "\n";
    return 0;
}

}  // namespace pv::cli
