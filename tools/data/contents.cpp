/*
 * Ties source headings to the pages where they fall, stores the result and checks it. The
 * constructor numbers the headings in corpus order and keys them by paragraph token id. Page looks
 * those ids up among the tokens it is given, so they must still carry their corpus ids. Save
 * writes what has been gathered so far, so it belongs after the last Page call. CheckContents
 * works from the saved file alone and compares it with the pages each edition has.
 */
#include "contents.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/contents.h"
#include "core/catalogue/editions.h"

namespace pv::data {

namespace fs = std::filesystem;

ContentsRecorder::ContentsRecorder(const Corpus& corpus) {
    for (const auto& book : corpus.books)
        for (std::size_t i = 0; i < book.tokens.size(); ++i) {
            const Token& t = book.tokens[i];
            if (t.kind != Token::Paragraph || !t.heading || t.level < 1) continue;
            // The heading's text is the run after its paragraph mark.
            if (i + 1 >= book.tokens.size() || book.tokens[i + 1].kind != Token::Text) continue;
            headings_.push_back({t.level, book.tokens[i + 1].text});
            // Taken after the push, so the first heading gets id 1, the same number Save writes as
            // i + 1.
            headingOfToken_[t.id] = int(headings_.size());
        }
}

void ContentsRecorder::Page(const std::string& edition, int volume, int page, const Tokens& tokens) {
    for (const auto& t : tokens) {
        if (t.kind != Token::Paragraph || !t.heading) continue;
        auto heading = headingOfToken_.find(t.id);
        if (heading == headingOfToken_.end()) continue;
        // The entry is created only once a known heading turns up, so a volume without one gets no
        // row. The check below sees just the last entry: heading 7 met on page 12 and again on
        // page 13 stays at 12.
        auto& list = places_[edition][volume];
        // A heading whose paragraph is cut from the volume's run (a repeated page) is noted once.
        if (!list.empty() && list.back().first == heading->second) continue;
        list.emplace_back(heading->second, page);
    }
}

void ContentsRecorder::Save(const fs::path& out) const {
    fs::path target = out / CONTENTS_FILE, temp = target;
    temp += ".building";
    // OPEN_CREATE does not empty an existing file, so a leftover of an interrupted run has to go
    // first.
    fs::remove(temp);
    {
        // The enclosing block closes the database before the rename below.
        SQLite::Database db(temp.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        db.exec(CONTENTS_SCHEMA);
        SQLite::Transaction transaction(db);
        SQLite::Statement heading(db, "INSERT INTO headings VALUES (?, ?, ?)");
        for (std::size_t i = 0; i < headings_.size(); ++i) {
            heading.bind(1, int(i + 1));
            heading.bind(2, headings_[i].level);
            heading.bind(3, headings_[i].title);
            heading.exec();
            heading.reset();
        }
        SQLite::Statement place(db, "INSERT INTO places VALUES (?, ?, ?)");
        for (const auto& [edition, volumes] : places_)
            for (const auto& [volume, list] : volumes) {
                place.bind(1, edition);
                place.bind(2, volume);
                place.bind(3, EncodePlaces(list));
                place.exec();
                place.reset();
            }
        // Leaving the block without this commit, as on an exception, would roll the inserts back.
        transaction.commit();
    }
    fs::rename(temp, target);
}

std::vector<std::string> CheckContents(const fs::path& dir,
                                       const std::map<std::string, std::map<int, std::set<int>>>& pages) {
    std::vector<std::string> problems;
    const fs::path file = dir / CONTENTS_FILE;
    if (!fs::exists(file)) return {std::string(CONTENTS_FILE) + ": missing"};
    try {
        int editions = 0;
        for (const auto& [code, volumes] : pages) {
            const Edition* edition = FindEdition(code);
            Contents contents = Contents::Read(file, code, edition && edition->romanScript);
            // An edition without contents is no problem by itself; only when all are empty is one
            // reported.
            if (contents.Empty()) continue;
            ++editions;
            int wrong = 0;
            for (const auto& e : contents.Entries()) {
                auto volume = volumes.find(e.volume);
                if (volume != volumes.end() && volume->second.count(e.page)) continue;
                // Lists at most three wrong headings per edition.
                if (wrong++ < 3)
                    problems.push_back(std::string(CONTENTS_FILE) + ": " + code + " heading \"" + e.title +
                                       "\" on volume " + std::to_string(e.volume) + " page " + std::to_string(e.page) +
                                       ", which the edition does not have");
            }
        }
        if (editions == 0) problems.push_back(std::string(CONTENTS_FILE) + ": no edition has contents");
    } catch (const std::exception& e) {
        // The editions after the failing one stay unchecked, but problems already found are kept.
        problems.push_back(e.what());
    }
    return problems;
}

}  // namespace pv::data
