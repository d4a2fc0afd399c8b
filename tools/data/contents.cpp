#include "contents.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/contents.h"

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
            headingOfToken_[t.id] = int(headings_.size());
        }
}

void ContentsRecorder::Page(const std::string& edition, int volume, int page, const Tokens& tokens) {
    for (const auto& t : tokens) {
        if (t.kind != Token::Paragraph || !t.heading) continue;
        auto heading = headingOfToken_.find(t.id);
        if (heading == headingOfToken_.end()) continue;
        auto& list = places_[edition][volume];
        // A heading whose paragraph is cut from the volume's run (a repeated page) is noted once.
        if (!list.empty() && list.back().first == heading->second) continue;
        list.emplace_back(heading->second, page);
    }
}

void ContentsRecorder::Save(const fs::path& out) const {
    fs::path target = out / CONTENTS_FILE, temp = target;
    temp += ".building";
    fs::remove(temp);
    {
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
        transaction.commit();
    }
    fs::rename(temp, target);
}

}  // namespace pv::data
