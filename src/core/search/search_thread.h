// Search workers: one per search, on its own thread with its own connection; the rows matching
// the statement become result records, handed to the delegate on the user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "search/query.h"

namespace pv::search {

// One matching page. Every record has volume, page and content; `items` where the edition
// prints item numbers; `extras` the further columns of the row, by column name.
struct ResultRecord {
    std::string volume, page, items, content;
    std::vector<std::pair<std::string, std::string>> extras;
};

// Receives a worker's notifications on the user-interface thread; every operation is optional.
class SearchDelegate {
public:
    virtual ~SearchDelegate() = default;
    virtual void SearchWillStart(const std::string& keywords) {}
    virtual void SearchDidFinish(std::vector<ResultRecord>& results, const std::string& keywords) {}
    // The search failed (a broken or incomplete database); the message says why.
    virtual void SearchDidFail(const std::string& message, const std::string& keywords) {}
};

class SearchThread {
public:
    SearchThread(std::string keywords, std::vector<int> volumes,
                 std::weak_ptr<SearchDelegate> delegate, bool buddhawaj = false);
    virtual ~SearchThread() = default;

    virtual std::string Code() const = 0;
    std::string Database() const;
    virtual std::string TableName() const { return "main"; }
    std::string VolumeColumn() const { return "volume"; }
    virtual Statement PrepareStatement(const std::vector<std::string>& terms) const;
    ResultRecord ProcessResult(SQLite::Statement& row) const;

    // Runs the search on a new thread; notifications reach the delegate on the UI thread.
    void Start();
    // The search on the calling thread: the records in database order; throws on a database
    // error. Start uses it; tools call it directly.
    std::vector<ResultRecord> Run() const;

    const std::string& Keywords() const { return keywords_; }

private:
    std::vector<ResultRecord> Run(SQLite::Database& db) const;
    void RunAndNotify() const;

    std::string keywords_;
    std::vector<int> volumes_;
    std::weak_ptr<SearchDelegate> delegate_;
    bool buddhawaj_;
};

// The workers of the editions: each sets only its code (the database, table and record layout
// follow from it).
#define POTHIVAN_SEARCH_THREAD(Name, code_)                            \
    class Name : public SearchThread {                                 \
    public:                                                            \
        using SearchThread::SearchThread;                              \
        std::string Code() const override { return code_; }            \
    }
POTHIVAN_SEARCH_THREAD(ThaiRoyalSearchThread, "thai");
POTHIVAN_SEARCH_THREAD(PaliSiamSearchThread, "pali");
POTHIVAN_SEARCH_THREAD(PaliSiamNewSearchThread, "palinew");
POTHIVAN_SEARCH_THREAD(ThaiDorvanSearchThread, "thaidv");
POTHIVAN_SEARCH_THREAD(ThaiMahaMakutSearchThread, "thaimm");
POTHIVAN_SEARCH_THREAD(ThaiMahaChulaSearchThread, "thaimc");
POTHIVAN_SEARCH_THREAD(ThaiMahaChula2SearchThread, "thaimc2");
POTHIVAN_SEARCH_THREAD(ThaiSupremeSearchThread, "thaims");
POTHIVAN_SEARCH_THREAD(PaliMahaChulaSearchThread, "palimc");
POTHIVAN_SEARCH_THREAD(ThaiPocketBookSearchThread, "thaipb");
POTHIVAN_SEARCH_THREAD(ThaiVinayaSearchThread, "thaivn");
#undef POTHIVAN_SEARCH_THREAD

class ScriptSearchThread : public SearchThread {
public:
    using SearchThread::SearchThread;
};

class RomanScriptSearchThread : public ScriptSearchThread {
public:
    using ScriptSearchThread::ScriptSearchThread;
    std::string Code() const override { return "romanct"; }
};

class ThaiFiveBooksSearchThread : public SearchThread {
public:
    using SearchThread::SearchThread;
    std::string Code() const override { return "thaibt"; }
    std::string TableName() const override { return "speech"; }
    Statement PrepareStatement(const std::vector<std::string>& terms) const override;
};

// The worker of an edition code; nullptr for a code without one.
std::unique_ptr<SearchThread> MakeSearchThread(const std::string& code, std::string keywords,
                                               std::vector<int> volumes,
                                               std::weak_ptr<SearchDelegate> delegate,
                                               bool buddhawaj);

}  // namespace pv::search
