#include "core/search/search_job.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sqlite3.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/errors/uncaught.h"
#include "core/search/fast_like.h"
#include "core/search/loose_index.h"
#include "core/search/loose_match.h"
#include "core/search/split_scan.h"
#include "core/search/word_forms.h"
#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"

namespace pv::search {

SearchJob::SearchJob(std::string code, std::string keywords, std::vector<int> volumes,
                     std::weak_ptr<SearchDelegate> delegate, bool buddhawaj)
    : code_(std::move(code)),
      keywords_(std::move(keywords)),
      volumes_(std::move(volumes)),
      delegate_(std::move(delegate)),
      buddhawaj_(buddhawaj) {
    const DatabaseLayout& layout = EditionOf(code_).layout;
    database_ = Cat().DatabasePath(layout.file).string();
    table_ = layout.table;
    columns_ = layout.columns;
    bookTerms_ = EditionOf(code_).searchForm == SearchForm::BookTerms;
    paliText_ = EditionOf(code_).paliText;
    convertScript_ = HoldsPali(EditionOf(code_));
    thaiScript_ = !EditionOf(code_).romanScript;
    if (paliText_) looseRows_ = std::make_shared<LooseRows>();
}

Statement SearchJob::PrepareStatement(const std::vector<std::string>& terms) const { return Prepare(terms, volumes_); }

struct SearchJob::LooseRows {
    std::mutex mutex;
    bool opened = false;
    std::unique_ptr<LooseIndex> index;
    std::map<std::string, std::optional<std::string>> arguments;
};

std::optional<std::string> SearchJob::LooseRowsOf(const std::string& term) const {
    if (!looseRows_) return std::nullopt;
    LooseRows& state = *looseRows_;
    std::lock_guard lock(state.mutex);
    if (auto known = state.arguments.find(term); known != state.arguments.end()) return known->second;
    if (!state.opened) {
        state.opened = true;
        try {
            state.index = LooseIndex::Open(database_);
        } catch (const std::exception&) {
            // A damaged index: the search folds every page instead, as without one.
            ReportCurrentException();
        }
    }
    std::optional<std::string> argument;
    const LooseQuery query = FoldQuery(term);
    if (auto rows = state.index ? state.index->Rows(query) : std::nullopt) {
        if (const auto& irregular = state.index->IrregularRows(); !irregular.empty()) {
            // The pages whose words do not tell: tested by their text.
            SQLite::Database db(database_, SQLite::OPEN_READONLY);
            SQLite::Statement read(db, "SELECT content FROM " + table_ + " WHERE rowid = ?");
            for (auto row : irregular) {
                read.reset();
                read.bind(1, std::int64_t(row));
                if (read.executeStep() && LooseFind(query, LooseFold(read.getColumn(0).getString())))
                    rows->insert(std::lower_bound(rows->begin(), rows->end(), row), row);
            }
        }
        argument = RowsArgument(*rows);
    }
    state.arguments.emplace(term, argument);
    return argument;
}

Statement SearchJob::Prepare(const std::vector<std::string>& terms, const std::vector<int>& volumes, bool byIndex,
                             bool counted) const {
    const bool loose = Loose(), thai = thaiScript_;
    TermMatching matching{.loose = loose, .wordArgument = [loose, thai](const std::string& word) {
                              return FormsArgument(InstalledFormsOf(word), thai, loose);
                          }};
    if (counted)
        matching.countedWordArgument = [loose, thai](const std::string& word) {
            return CountedArgument(FormsArgument(InstalledFormsOf(word), thai, loose));
        };
    if (loose && byIndex) matching.looseRows = [this](const std::string& term) { return LooseRowsOf(term); };
    if (bookTerms_) return PrepareFiveBooksStatement(terms, &matching);
    return search::PrepareStatement(TableName(), terms, volumes, buddhawaj_, &matching);
}

namespace {
bool HasRomanLetter(std::string_view text) {
    for (char32_t c : ToU32(text))
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
            std::u32string_view(U"āīūṅñṭḍṇḷṃṁĀĪŪṄÑṬḌṆḶṂṀ").find(c) != std::u32string_view::npos)
            return true;
    return false;
}

// One alternative of a term in the edition's script.
std::string InScript(const std::string& text, bool thaiScript) {
    if (IsWordTerm(text.substr(std::min(text.find_first_not_of(' '), text.size()))))
        return text;  // a dictionary word is read in either script
    if (!thaiScript) return HasThaiScript(text) ? ThaiToRoman(text) : text;
    if (!HasRomanLetter(text) || HasThaiScript(text)) return text;
    // The beginning of a word typed up to a consonant ("dhamm") is written without the phinthu
    // that would close it: ธมฺม, which begins ธมฺมา and ธมฺมํ.
    std::string thai = RomanToThai(text);
    constexpr std::string_view PHINTHU = "\u0E3A";
    if (thai.ends_with(PHINTHU)) thai.resize(thai.size() - PHINTHU.size());
    return thai;
}

// A term in the edition's script: each alternative by itself, an exclusion's "~" kept.
std::string TermInScript(const std::string& term, bool thaiScript) {
    if (term.rfind("v:", 0) == 0) return term;
    std::string converted;
    std::size_t start = 0;
    while (true) {
        const auto bar = term.find('|', start);
        std::string part = term.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const bool excluded = !part.empty() && part[0] == '~';
        converted += (excluded ? "~" : "") + InScript(excluded ? part.substr(1) : part, thaiScript);
        if (bar == std::string::npos) break;
        converted += '|';
        start = bar + 1;
    }
    return converted;
}
}  // namespace

std::vector<std::string> SearchJob::SearchTerms() const {
    std::vector<std::string> terms = SplitTerms(keywords_);
    if (!convertScript_ || Loose()) return terms;
    for (auto& term : terms) term = TermInScript(term, thaiScript_);
    return terms;
}

std::string KeywordsInEditionScript(const std::string& code, const std::string& keywords) {
    const auto* edition = FindEdition(code);
    if (!edition || !HoldsPali(*edition)) return keywords;
    const bool thai = !edition->romanScript;
    std::string out, token;
    // Blanks are kept as they are: only the words between them change.
    for (std::size_t i = 0; i <= keywords.size(); ++i) {
        if (i == keywords.size() || keywords[i] == ' ') {
            if (!token.empty()) out += TermInScript(token, thai);
            token.clear();
            if (i < keywords.size()) out += ' ';
        } else {
            token += keywords[i];
        }
    }
    return out;
}

ResultRecord SearchJob::ProcessResult(SQLite::Statement& row) const {
    const auto& columns = columns_;
    ResultRecord r;
    for (int i = 0; i < int(columns.size()) && i < row.getColumnCount(); ++i) {
        const std::string& name = columns[std::size_t(i)];
        std::string value = row.getColumn(i).getString();
        if (name == "volume" || name == "book")
            r.volume = std::move(value);
        else if (name == "page")
            r.page = std::move(value);
        else if (name == "items")
            r.items = std::move(value);
        else if (name == "content")
            r.content = std::move(value);
        else if (name != "_id" && name != "label")
            r.extras.emplace_back(name, std::move(value));
    }
    return r;
}

namespace {
SQLite::Database Open(const std::string& path, LikeOperator like) {
    // Read through SQLite's own small page cache, not a memory map: in 64 KB pages a full scan
    // is as fast either way, and a map would add the whole file to the resident memory.
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    // The tests of dictionary words and loose terms; a statement without them never calls it.
    if (!InstallTermMatch(db.getHandle()))
        throw std::runtime_error("search: " + std::string(sqlite3_errmsg(db.getHandle())));
    if (like == LikeOperator::Fast && !InstallFastLike(db.getHandle())) {
        // The search still gives its results, with SQLite's LIKE; said once per run.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            ReportUncaught("search: the fast LIKE was refused (" + std::string(sqlite3_errmsg(db.getHandle())) +
                           "); searches use SQLite's LIKE");
    }
    return db;
}

// Interrupts the statement of a cancelled search (SQLite calls this every few thousand steps).
int StopWhenCancelled(void* request) { return static_cast<const Request*>(request)->Cancelled() ? 1 : 0; }

// Failures the user caused by the size of the query: SQLite's limits on expression depth, LIKE
// patterns and the number of terms.
bool IsQueryTooLarge(const std::string& message) {
    for (const char* text :
         {"Expression tree is too large", "LIKE or GLOB pattern too complex", "too many SQL variables",
          "too many terms in compound SELECT", "too many columns", "string or blob too big"})
        if (message.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

std::string DescribeSearchFailure(const std::string& message) {
    if (IsQueryTooLarge(message)) return "คำค้นยาวเกินไปหรือมีคำค้นมากเกินไป กรุณาใช้คำค้นให้สั้นลงหรือน้อยลง";
    return message;
}

std::vector<ResultRecord> SearchJob::Run(LikeOperator like, RecordContent content, WordReport* report) const {
    SQLite::Database db = Open(Database(), like);
    return Run(db, nullptr, content, like, report);
}

namespace {
bool IsNumberColumn(const std::string& name) {
    return name == "volume" || name == "book" || name == "page" || name == "items";
}
}  // namespace

namespace {
void StopOnCancel(SQLite::Database& db, const Request* request) {
    if (request)
        sqlite3_progress_handler(db.getHandle(), 10000, StopWhenCancelled,
                                 const_cast<void*>(static_cast<const void*>(request)));
}

void Bind(SQLite::Statement& query, const std::vector<SqlArgument>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (auto* n = std::get_if<int>(&arguments[i]))
            query.bind(int(i) + 1, *n);
        else
            query.bind(int(i) + 1, std::get<std::string>(arguments[i]));
    }
}
}  // namespace

namespace {
// The report of `word` over the records: from the tallies of the pages they hold, the others
// counted from their page texts.
WordReport ReportOf(const std::string& word, bool thaiScript, bool loose, const std::vector<ResultRecord>& records,
                    std::vector<std::unique_ptr<FormTally>>& tallies) {
    const WordForms forms = InstalledFormsOf(word);
    std::vector<FormCount> counts(forms.forms.size());
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i].form = FormInScript(forms.forms[i], thaiScript);
    for (auto& tally : tallies) tally->Finish();
    std::vector<ResultRecord> untallied;
    auto add = [&counts](std::uint32_t form, std::uint32_t hits) {
        counts[form].hits += int(hits);
        ++counts[form].pages;
    };
    for (const auto& r : records)
        if (std::none_of(tallies.begin(), tallies.end(),
                         [&](const auto& t) { return r.source && t->ForEach(r.rowid, add); }))
            untallied.push_back(r);
    if (!untallied.empty()) {
        FormMatcher matcher(forms.forms, thaiScript, loose);
        std::vector<int> hits(forms.forms.size());
        for (const auto& text : ContentsOf(untallied)) {
            std::fill(hits.begin(), hits.end(), 0);
            matcher.Count(text, hits);
            for (std::size_t i = 0; i < hits.size(); ++i)
                if (hits[i]) add(std::uint32_t(i), std::uint32_t(hits[i]));
        }
    }
    SortCounts(counts);
    return {forms.lemma, std::move(counts)};
}
}  // namespace

std::vector<ResultRecord> SearchJob::Run(SQLite::Database& db, const Request* request, RecordContent content,
                                         LikeOperator like, WordReport* report) const {
    StopOnCancel(db, request);
    const auto terms = SearchTerms();
    const bool byIndex = like == LikeOperator::Fast;
    // The word report's forms are counted by the test of its word, on each connection into a
    // tally of its own.
    const std::string reportWord = report ? FirstWordTerm(keywords_) : std::string();
    // (Whole records hold their pages: the report is counted from them.)
    const bool counted = !reportWord.empty() && content == RecordContent::Compact;
    std::vector<std::unique_ptr<FormTally>> tallies;
    auto tallyOf = [&](SQLite::Database& connection, std::size_t part) {
        if (!counted) return;
        while (tallies.size() <= part) tallies.push_back(std::make_unique<FormTally>());
        if (!InstallFormTally(connection.getHandle(), tallies[part].get()))
            throw std::runtime_error("search: " + std::string(sqlite3_errmsg(connection.getHandle())));
    };
    tallyOf(db, 0);
    Statement statement = Prepare(terms, volumes_, byIndex, counted);
    std::vector<ResultRecord> results;
    auto finish = [&](std::vector<ResultRecord> found) {
        if (!reportWord.empty() && !(request && request->Cancelled()))
            *report = ReportOf(reportWord, thaiScript_, Loose(), found, tallies);
        return found;
    };
    if (content == RecordContent::Whole) {
        SQLite::Statement query(db, statement.sql);
        Bind(query, statement.arguments);
        while (query.executeStep()) {
            if (request && request->Cancelled()) return {};
            results.push_back(ProcessResult(query));
        }
        // Whole records: the report's pages without a tally are counted from them.
        return finish(std::move(results));
    }
    // The same conditions with the numbers alone: the page texts, most of what a row holds, stay
    // in the database. The content column stays named, so that no index becomes a covering one
    // and changes the plan (and the order) of a statement without text terms.
    std::string columns = "rowid";
    // Where each selected number goes, worked out once.
    std::vector<std::string ResultRecord::*> slots;
    for (const auto& name : columns_) {
        if (!IsNumberColumn(name)) continue;
        columns += ", " + name;
        slots.push_back(name == "page"    ? &ResultRecord::page
                        : name == "items" ? &ResultRecord::items
                                          : &ResultRecord::volume);
    }
    auto numbersOnly = [&columns](Statement s) {
        const std::string select = "SELECT * FROM ";
        if (s.sql.rfind(select, 0) != 0) throw std::logic_error("unexpected statement: " + s.sql);
        s.sql = "SELECT " + columns + ", typeof(content) FROM " + s.sql.substr(select.size());
        return s;
    };
    statement = numbersOnly(statement);
    auto source = std::make_shared<PageTextSource>(PageTextSource{Database(), TableName()});

    // The rows of one statement into `out`; false when cancelled. The records are made in `room`
    // reserved for every row that can match, in place instead of moved on each growth; untouched
    // room costs nothing.
    auto read = [&](SQLite::Database& connection, const Statement& part, std::int64_t room,
                    std::vector<ResultRecord>& out) {
        SQLite::Statement query(connection, part.sql);
        Bind(query, part.arguments);
        out.reserve(std::size_t(std::clamp<std::int64_t>(room, 0, 1 << 20)));
        while (query.executeStep()) {
            if (request && request->Cancelled()) return false;
            ResultRecord& r = out.emplace_back();
            r.source = source;
            r.rowid = query.getColumn(0).getInt64();
            int at = 1;
            for (auto slot : slots) r.*slot = query.getColumn(at++).getString();
        }
        return true;
    };
    std::int64_t tableRows = 0;
    if (SQLite::Statement last(db, "SELECT max(rowid) FROM " + TableName()); last.executeStep())
        tableRows = last.getColumn(0).getInt64();

    // A search of much of the table is cut into parts read at once (split_scan.h).
    struct Part {
        Statement statement;
        std::int64_t room = 0;
    };
    std::vector<Part> parts;
    const PlanShape shape = ShapeOf(db, statement.sql, TableName());
    // (The rowid bounds are statement arguments, which are ints.)
    if (shape == PlanShape::WholeTable && tableRows <= std::numeric_limits<int>::max()) {
        for (const auto& range : RowidRanges(db, TableName(), ScanParts())) {
            Part part{statement, range.last - range.first + 1};
            part.statement.sql = WithinRange(statement.sql);
            part.statement.arguments.emplace_back(int(range.first));
            part.statement.arguments.emplace_back(int(range.last));
            parts.push_back(std::move(part));
        }
    } else if (shape == PlanShape::ByVolume && !bookTerms_ && WorthCutting(tableRows)) {
        for (const auto& run : VolumeRuns(volumes_, ScanParts())) {
            Part part{numbersOnly(Prepare(terms, run, byIndex, counted)), tableRows};
            // Each part must be read the way the whole statement is, or the order could differ.
            if (ShapeOf(db, part.statement.sql, TableName()) != PlanShape::ByVolume) {
                parts.clear();
                break;
            }
            parts.push_back(std::move(part));
        }
    }
    if (parts.size() < 2) {
        if (!read(db, statement, tableRows, results)) return {};
        if (results.capacity() > 2 * results.size() + 64) results.shrink_to_fit();
        return finish(std::move(results));
    }
    while (counted && tallies.size() < parts.size()) tallies.push_back(std::make_unique<FormTally>());
    // Each part on a connection of its own, this thread reading the first; the readers are
    // joined before anything is returned or thrown.
    std::vector<std::vector<ResultRecord>> found(parts.size());
    std::vector<std::exception_ptr> failures(parts.size());
    std::vector<char> done(parts.size(), 0);
    {
        std::vector<std::jthread> readers;
        for (std::size_t i = 1; i < parts.size(); ++i)
            readers.emplace_back([&, i] {
                try {
                    SQLite::Database connection = Open(Database(), like);
                    StopOnCancel(connection, request);
                    if (counted && !InstallFormTally(connection.getHandle(), tallies[i].get()))
                        throw std::runtime_error("search: " + std::string(sqlite3_errmsg(connection.getHandle())));
                    done[i] = read(connection, parts[i].statement, parts[i].room, found[i]);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            });
        try {
            done[0] = read(db, parts[0].statement, parts[0].room, found[0]);
        } catch (...) {
            failures[0] = std::current_exception();
        }
    }
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (std::find(done.begin(), done.end(), 0) != done.end()) return {};
    std::size_t total = 0;
    for (const auto& part : found) total += part.size();
    results.reserve(total);
    for (auto& part : found) std::move(part.begin(), part.end(), std::back_inserter(results));
    return finish(std::move(results));
}

std::vector<std::string> ContentsOf(const std::vector<ResultRecord>& records) {
    std::vector<std::string> contents;
    contents.reserve(records.size());
    // One connection and statement per source, for the few records of a result page.
    std::shared_ptr<const PageTextSource> open;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<SQLite::Statement> read;
    for (const auto& r : records) {
        if (!r.source) {
            contents.push_back(r.content);
            continue;
        }
        std::string text;
        try {
            if (r.source != open) {
                read.reset();
                db = std::make_unique<SQLite::Database>(r.source->database, SQLite::OPEN_READONLY);
                // One read transaction for all the rows: not a lock and a check of the file per row.
                db->exec("BEGIN");
                read = std::make_unique<SQLite::Statement>(
                    *db, "SELECT content FROM " + r.source->table + " WHERE rowid = ?");
                open = r.source;
            }
            read->reset();
            read->bind(1, r.rowid);
            if (read->executeStep()) text = read->getColumn(0).getString();
        } catch (const std::exception&) {
            // The database changed or went away since the search: no excerpt for this page.
            ReportCurrentException();
            read.reset();
            db.reset();
            open.reset();
        }
        contents.push_back(std::move(text));
    }
    return contents;
}

std::vector<ResultRecord> SearchJob::Find(const JobContext& job) const {
    try {
        SQLite::Database db = Open(Database(), LikeOperator::Fast);
        job.Post([delegate = delegate_, keywords = keywords_] {
            if (auto d = delegate.lock()) d->SearchWillStart(keywords);
        });
        // Compact: a search of every page keeps no page text; the result pages read theirs.
        WordReport report;
        auto records =
            Run(db, &job.Token(), RecordContent::Compact, LikeOperator::Fast, reportSink_ ? &report : nullptr);
        if (reportSink_ && !report.lemma.empty() && !job.Cancelled()) reportSink_(std::move(report));
        return records;
    } catch (const UnknownWord&) {
        throw;  // the user's query, not a fault: the failure says which word
    } catch (const std::exception&) {
        if (!job.Cancelled()) ReportCurrentException();  // else interrupted on purpose
        throw;
    }
}

std::shared_ptr<Request> SearchJob::Start(WindowJobs& jobs) const {
    // The job keeps its own copy of its inputs (keywords, volumes, database path, layout). Every
    // notification is dropped when the job was cancelled meanwhile (a newer search of the
    // model, or the model gone): a stale search changes nothing.
    auto self = std::make_shared<const SearchJob>(*this);
    return jobs.Start([self](JobContext& job) { return self->Find(job); },
                      [delegate = delegate_, keywords = keywords_](JobResult<std::vector<ResultRecord>> result) {
                          auto d = delegate.lock();
                          if (!d) return;
                          if (result.Ok())
                              d->SearchDidFinish(result.Value(), keywords);
                          else
                              d->SearchDidFail(result.Failure().message, keywords);
                      });
}

std::unique_ptr<SearchJob> MakeSearchJob(const std::string& code, std::string keywords, std::vector<int> volumes,
                                         std::weak_ptr<SearchDelegate> delegate, bool buddhawaj) {
    const Edition* edition = FindEdition(code);
    if (!edition || !edition->Searched()) return nullptr;
    return std::make_unique<SearchJob>(code, std::move(keywords), std::move(volumes), std::move(delegate), buddhawaj);
}

}  // namespace pv::search
