// Search jobs: one per search, a job of its model's on the model's workers, with its own
// connection; the rows matching the statement become result records, handed to the delegate on
// the user-interface thread while the search's job is still current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/search/query.h"
#include "core/search/word_forms.h"
#include "core/threads/window_jobs.h"
#include "core/threads/worker_group.h"

namespace pv::search {

// The table a search read, for the page texts it left there.
struct PageTextSource {
    std::string database, table;
};

// One matching page. Every record has volume, page and content; `items` where the edition
// prints item numbers; `extras` the further columns of the row, by column name. A search that
// keeps its results compact leaves content and extras in the database: `source` and `rowid`
// say where the content is (ContentsOf reads it).
struct ResultRecord {
    std::string volume, page, items, content;
    std::vector<std::pair<std::string, std::string>> extras;
    std::shared_ptr<const PageTextSource> source{};  // null: content and extras are here
    std::int64_t rowid = 0;
};

// The contents of the records in order, read from their databases where the search left them
// (only these rows are read). A row that cannot be read gives an empty text, reported to the
// error log.
std::vector<std::string> ContentsOf(const std::vector<ResultRecord>& records);

// Receives a worker's notifications on the user-interface thread; every operation is optional.
class SearchDelegate {
public:
    virtual ~SearchDelegate() = default;
    virtual void SearchWillStart(const std::string& /*keywords*/) {}
    virtual void SearchDidFinish(std::vector<ResultRecord>& /*results*/, const std::string& /*keywords*/) {}
    // The search failed (a broken or incomplete database); the message says why.
    virtual void SearchDidFail(const std::string& /*message*/, const std::string& /*keywords*/) {}
};

// How a statement's LIKE tests are answered: by the byte search of fast_like.h (the default), or
// by SQLite's own LIKE (the plain statement; tests and benchmarks compare the two). Both give the
// same rows in the same order: the statement and its plan are the same.
enum class LikeOperator { Fast, Sqlite };

// What a search's records hold: every column of the row, or the numbers alone (volume, page,
// items and the row), the page text being read later for the few records shown. The rows and
// their order are the same: the statement's conditions are the same.
enum class RecordContent { Whole, Compact };

// The worker of any edition: its database, record layout and statement form come from the
// edition table.
class SearchJob {
public:
    // The database path and record layout of the edition are taken here, on the thread that
    // makes the worker: the worker reads no global while it runs. Throws std::out_of_range for
    // an unknown code.
    SearchJob(std::string code, std::string keywords, std::vector<int> volumes, std::weak_ptr<SearchDelegate> delegate,
              bool buddhawaj = false);

    const std::string& Code() const { return code_; }
    const std::string& Database() const { return database_; }
    const std::string& TableName() const { return table_; }
    std::string VolumeColumn() const { return "volume"; }
    Statement PrepareStatement(const std::vector<std::string>& terms) const;
    // The terms of the keywords as the edition is searched: in the edition's Pali, a term typed in
    // the other script is converted (unless the search is loose, which reads both scripts).
    std::vector<std::string> SearchTerms() const;
    // Loose matching (loose_match.h), for an edition whose text is Pali; others match as typed.
    void SetLoose(bool loose) { loose_ = loose; }
    bool Loose() const { return loose_ && paliText_; }
    // Whether the edition is written in Thai script (else Roman).
    bool ThaiScript() const { return thaiScript_; }
    ResultRecord ProcessResult(SQLite::Statement& row) const;

    // Runs the search as a job of `jobs`; notifications reach the delegate on the UI thread
    // unless the job has been cancelled by then. A cancelled search stops early. Returns the
    // job's token.
    std::shared_ptr<Request> Start(WindowJobs& jobs) const;
    // The search on the calling thread: the records in database order; throws on a database
    // error. Start uses it; tools call it directly. With `report`, a query with an "@" term also
    // gives the report of its word (FirstWordTerm) over the records, counted as the pages are
    // read (a report of no lemma: the query has none, or the look-up does not know it).
    std::vector<ResultRecord> Run(LikeOperator like = LikeOperator::Fast, RecordContent content = RecordContent::Whole,
                                  WordReport* report = nullptr) const;
    // The job's search also hands its word report here, on the worker, before its results are
    // posted (the result page shows it at once).
    void ReportTo(std::function<void(WordReport)> sink) { reportSink_ = std::move(sink); }

    const std::string& Keywords() const { return keywords_; }

private:
    std::vector<ResultRecord> Run(SQLite::Database& db, const Request* request, RecordContent content,
                                  LikeOperator like, WordReport* report = nullptr) const;
    std::function<void(WordReport)> reportSink_;
    // The work of the job: the records, compact; throws on a database error.
    std::vector<ResultRecord> Find(const JobContext& job) const;

    std::string code_, database_, table_;
    std::vector<std::string> columns_;
    std::string keywords_;
    std::vector<int> volumes_;
    std::weak_ptr<SearchDelegate> delegate_;
    bool buddhawaj_;
    bool bookTerms_ = false;  // books chosen by "v:" terms in the keywords, not by volumes
    bool loose_ = false, paliText_ = false, thaiScript_ = true;
    // A query in the other script is converted: a Pali edition's, or a stand-in's Thai-script Pali.
    bool convertScript_ = false;
    // The edition's word index for loose terms (loose_index.h), opened at the first loose term
    // and shared by the copies of the job; its answers per term.
    struct LooseRows;
    std::shared_ptr<LooseRows> looseRows_;
    // `byIndex`: loose terms answered by the word index where it can (else every page is folded,
    // which defines a loose match: the plain statement does so).
    Statement Prepare(const std::vector<std::string>& terms, const std::vector<int>& volumes, bool byIndex = true,
                      bool counted = false) const;
    std::optional<std::string> LooseRowsOf(const std::string& term) const;
};

// The keywords with each word in the edition's script, as its search reads them (a Pali edition
// converts a word typed in the other script; other editions keep them as typed): what its
// excerpts and pages highlight.
std::string KeywordsInEditionScript(const std::string& code, const std::string& keywords);

// The text shown for a failed search: a query too long or with too many terms (SQLite's limits)
// gets a Thai explanation; other failures keep SQLite's message.
std::string DescribeSearchFailure(const std::string& message);

// The worker of an edition code; nullptr for a code that is unknown or not searched.
std::unique_ptr<SearchJob> MakeSearchJob(const std::string& code, std::string keywords, std::vector<int> volumes,
                                         std::weak_ptr<SearchDelegate> delegate, bool buddhawaj);

}  // namespace pv::search
