/*
 * Turns a search's keywords into an SQL statement, runs it read-only on the edition's database and
 * maps each row to a record. Start builds a second worker of the same edition through
 * MakeSearchThread and runs RunAndNotify on it in the background, while the public Run does the
 * same query on the caller's thread and lets exceptions through. Both end in the private Run, so
 * records come out alike. What differs between editions hangs on the virtual Code, TableName and
 * PrepareStatement.
 */
#include "search/search_thread.h"

#include "catalogue/catalogue.h"
#include "catalogue/database_layouts.h"
#include "errors/uncaught.h"
#include "threads/ui_post.h"

namespace pv::search {

SearchThread::SearchThread(std::string keywords, std::vector<int> volumes,
                           std::weak_ptr<SearchDelegate> delegate, bool buddhawaj)
    : keywords_(std::move(keywords)), volumes_(std::move(volumes)),
      delegate_(std::move(delegate)), buddhawaj_(buddhawaj) {}

std::string SearchThread::Database() const {
    return Cat().DatabasePath(LayoutOf(Code()).file).string();
}

// The search:: prefix is needed: inside the class the plain name finds this member, which hides
// the free function.
Statement SearchThread::PrepareStatement(const std::vector<std::string>& terms) const {
    return search::PrepareStatement(TableName(), terms, volumes_, buddhawaj_);
}

// Only the terms go in; volumes_ and buddhawaj_ have no effect on this edition's statement.
Statement ThaiFiveBooksSearchThread::PrepareStatement(const std::vector<std::string>& terms) const {
    return PrepareFiveBooksStatement(terms);
}

// Columns are matched by position, not by the names SQLite reports, so the statement must select
// them in the layout's order. The shorter of the two lists ends the loop. "book" fills volume just
// as "volume" does, and "_id" and "label" are dropped.
ResultRecord SearchThread::ProcessResult(SQLite::Statement& row) const {
    const auto& columns = LayoutOf(Code()).columns;
    ResultRecord r;
    for (int i = 0; i < int(columns.size()) && i < row.getColumnCount(); ++i) {
        const std::string& name = columns[std::size_t(i)];
        std::string value = row.getColumn(i).getString();
        if (name == "volume" || name == "book") r.volume = std::move(value);
        else if (name == "page") r.page = std::move(value);
        else if (name == "items") r.items = std::move(value);
        else if (name == "content") r.content = std::move(value);
        else if (name != "_id" && name != "label") r.extras.emplace_back(name, std::move(value));
    }
    return r;
}

namespace {
SQLite::Database Open(const std::string& path) {
    // Read-only also means that a missing file throws here instead of being created empty.
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    // A full scan: reading the file through a memory map saves copying every page.
    db.exec("PRAGMA mmap_size=1073741824");
    return db;
}
}  // namespace

std::vector<ResultRecord> SearchThread::Run() const {
    SQLite::Database db = Open(Database());
    return Run(db);
}

std::vector<ResultRecord> SearchThread::Run(SQLite::Database& db) const {
    Statement statement = PrepareStatement(SplitTerms(keywords_));
    SQLite::Statement query(db, statement.sql);
    // SQLite numbers parameters from 1 and the vector from 0, so arguments[0] binds to parameter
    // 1.
    for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
        if (auto* n = std::get_if<int>(&statement.arguments[i]))
            query.bind(int(i) + 1, *n);
        else
            query.bind(int(i) + 1, std::get<std::string>(statement.arguments[i]));
    }
    std::vector<ResultRecord> results;
    while (query.executeStep()) results.push_back(ProcessResult(query));
    return results;
}

// The posted closures hold copies and never `this`, since the worker may be gone when the UI
// thread runs them. A delegate released by then is skipped.
void SearchThread::RunAndNotify() const {
    auto delegate = delegate_;
    std::string keywords = keywords_;
    std::vector<ResultRecord> results;
    try {
        // Opened before the start is announced: a database that won't open yields SearchDidFail
        // alone, whereas a failing query yields SearchWillStart first.
        SQLite::Database db = Open(Database());
        PostToUiThread([delegate, keywords] {
            if (auto d = delegate.lock()) d->SearchWillStart(keywords);
        });
        results = Run(db);
    } catch (const std::exception& e) {
        ReportCurrentException();
        // Copied because the exception ends with this handler, before the closure may run.
        std::string message = e.what();
        PostToUiThread([delegate, keywords, message] {
            if (auto d = delegate.lock()) d->SearchDidFail(message, keywords);
        });
        return;
    }
    // Shared so that copying the closure copies a pointer, not the rows; the delegate still gets a
    // vector it can modify.
    auto shared = std::make_shared<std::vector<ResultRecord>>(std::move(results));
    PostToUiThread([delegate, keywords, shared] {
        if (auto d = delegate.lock()) d->SearchDidFinish(*shared, keywords);
    });
}

// Each subclass's code needs a branch in MakeSearchThread, as the result is used without a null
// test.
void SearchThread::Start() {
    // The worker keeps its own copy of its inputs; it outlives nothing but itself.
    std::shared_ptr<SearchThread> self(MakeSearchThread(Code(), keywords_, volumes_, delegate_, buddhawaj_));
    StartWorker([self] { self->RunAndNotify(); });
}

std::unique_ptr<SearchThread> MakeSearchThread(const std::string& code, std::string keywords,
                                               std::vector<int> volumes,
                                               std::weak_ptr<SearchDelegate> delegate,
                                               bool buddhawaj) {
    // Moves from the parameters, so it can run just once per call; each branch below returns at
    // once.
    auto make = [&]<typename T>() -> std::unique_ptr<SearchThread> {
        return std::make_unique<T>(std::move(keywords), std::move(volumes), std::move(delegate), buddhawaj);
    };
    if (code == "thai") return make.operator()<ThaiRoyalSearchThread>();
    if (code == "pali") return make.operator()<PaliSiamSearchThread>();
    if (code == "palinew") return make.operator()<PaliSiamNewSearchThread>();
    if (code == "thaidv") return make.operator()<ThaiDorvanSearchThread>();
    if (code == "thaimm") return make.operator()<ThaiMahaMakutSearchThread>();
    if (code == "thaimc") return make.operator()<ThaiMahaChulaSearchThread>();
    if (code == "thaimc2") return make.operator()<ThaiMahaChula2SearchThread>();
    if (code == "thaims") return make.operator()<ThaiSupremeSearchThread>();
    if (code == "palimc") return make.operator()<PaliMahaChulaSearchThread>();
    if (code == "thaipb") return make.operator()<ThaiPocketBookSearchThread>();
    if (code == "thaivn") return make.operator()<ThaiVinayaSearchThread>();
    if (code == "thaibt") return make.operator()<ThaiFiveBooksSearchThread>();
    if (code == "romanct") return make.operator()<RomanScriptSearchThread>();
    return nullptr;
}

}  // namespace pv::search
