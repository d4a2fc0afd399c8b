/*
 * Collects a page's data from the model first, then works out what depends on its text, and reads
 * the user's files last. Hits and item marks are both found in one UTF-32 copy of the text, so
 * their positions count the same characters. Titles, text and edition lookups follow the model's
 * current code, whereas the note and mark files follow the code passed in.
 */
#include "core/read/page_assembly.h"

#include <system_error>

#include "core/annotations/notes.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/contents.h"
#include "core/search/loose_highlights.h"
#include "core/utils/utf8.h"

namespace pv::read {

AssembledPage AssemblePage(Model& model, const std::string& code, const PageRequest& request,
                           const UserDataPaths& user) {
    const int volume = request.volume, page = request.page;
    AssembledPage out;
    std::tie(out.title, out.subtitle) = model.GetTitles(volume, request.section);
    out.standIn = Cat().IsStandIn(model.Code());
    if (auto unit = EditionUnitTitle(model.Code(), volume, page)) out.unit = *unit;
    if (page != 0) out.pageNumber = page;
    out.items = model.GetItems(volume, page);
    out.firstPage = model.GetFirstPageNumber(volume);
    out.totalPages = model.GetTotalPages(volume);
    out.content = model.GetPage(volume, page);
    out.formatter = model.GetFormatter(volume, page);
    const std::u32string text = ToU32(out.content);
    if (request.keywords && !request.keywords->empty() && !out.content.empty()) {
        // A copy, because the loosely matched words are appended to it, each after a space so that
        // it stands as a separate word.
        std::string keywords = *request.keywords;
        const Edition* edition = FindEdition(model.Code());
        if (request.loose)
            for (const auto& word : search::LooselyMatchedWords(keywords, out.content)) keywords += " " + word;
        // The formatter's ranges give each hit its size and tell which hits lie in the Buddha's
        // words. An edition not found in the catalogue is matched with case kept.
        out.hits = FindKeywordHits(
            text, keywords, ParseFormatter(out.formatter), request.bodyPointSize, request.buddhawajOnly,
            [&model](const std::string& term) { return model.ConvertSpecialCharacters(term); },
            edition && edition->caseless);
    }
    out.itemMarks = FindItemMarks(text);
    // An edition code that could step out of the notes and marks folders names no file.
    if (annotations::IsSafeCode(code)) {
        // With an error_code, a folder that cannot be made does not throw, so this step does not
        // stop the page from being returned.
        std::error_code ec;
        std::filesystem::create_directories(user.notesDir / code, ec);
        out.noteFile = annotations::NoteFilePath(user.notesDir, code, volume, page);
        std::filesystem::create_directories(user.marksDir / code, ec);
        out.marks = annotations::LoadMarkSteps(annotations::MarkFilePath(user.marksDir, code, volume, page));
    }
    return out;
}

}  // namespace pv::read
