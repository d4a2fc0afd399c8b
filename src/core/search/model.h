// The search model of one edition: keywords, results, result pages with their excerpts (made by
// an excerpt job and cached per page), the marks of opened and skimmed results and the result
// notes kept in the search history. Edition models (edition_models.h) fill in what differs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/constants.h"
#include "core/search/highlighter.h"
#include "core/search/history.h"
#include "core/search/search_job.h"
#include "core/search/search_options.h"
#include "core/search/word_forms.h"
#include "core/threads/window_jobs.h"
#include "core/threads/worker_group.h"
#include "core/userdata/theme_palette.h"
#include "core/userdata/user_data_paths.h"

namespace pv::search {

struct DisplayItem {
    int number = 0;
    std::string volume, page, items, excerpts;
};

// What the model and its jobs tell the window; every operation is optional.
class ModelDelegate : public SearchDelegate {
public:
    virtual void SaveScrollPosition(int /*position*/) {}
    virtual void DisplayWillStart() {}
    virtual void DisplayDidProgress(int /*count*/) {}
    virtual void DisplayDidFinish(const std::string& /*key*/, int /*current*/) {}
    // The search history could not be read or written (data.sqlite read-only, full, damaged or
    // of another layout); the search itself goes on. Told once per search.
    virtual void HistoryDidFail(const std::string& /*message*/) {}
};

// The words an "@" report counts: the whole results of the search, in their edition.
struct ReportRequest {
    std::string word;  // the "@" term without its "@"
    bool thaiScript = true, loose = false;
    std::vector<ResultRecord> results;
};

// Counts the report: reads the page of every result. None when the word is not in the look-up.
std::optional<WordReport> CountWordReport(const ReportRequest& request);

// Excerpts of result pages, per page key. Shared by the UI thread and excerpt jobs: every
// store names the search it belongs to, and a store of an earlier search is refused, so a reset
// by a new search is never undone by a late job.
class DisplayCache {
public:
    // Empties the cache for a new search; returns the new search's generation.
    int Reset();
    int Generation() const;
    bool Has(const std::string& key) const;
    std::vector<DisplayItem> Get(const std::string& key) const;  // empty when absent
    // Stores when `generation` is the current one; returns whether it did.
    bool Store(int generation, const std::string& key, std::vector<DisplayItem> items);
    // The word report of an "@" search, counted once by the job of its first result page.
    std::optional<WordReport> Report() const;
    void StoreReport(int generation, WordReport report);

private:
    mutable std::mutex mutex_;
    int generation_ = 0;
    std::map<std::string, std::vector<DisplayItem>> pages_;
    std::optional<WordReport> report_;
};

class Model;

// Makes the excerpts of one result page.
class ExcerptJob {
public:
    ExcerptJob(std::vector<ResultRecord> results, std::string keywords, std::weak_ptr<ModelDelegate> delegate,
               std::pair<int, int> mark, int current, std::shared_ptr<DisplayCache> cache);
    virtual ~ExcerptJob() = default;

    virtual std::string ProcessExcerpts(const std::string& excerpts) const { return excerpts; }
    virtual DisplayItem ProcessResult(int number, const ResultRecord& record, const std::string& excerpts) const;
    // The display items of the page; `progress` is told the count after each result.
    std::vector<DisplayItem> MakeItems(const std::function<void(int)>& progress = {}) const;
    // The items of the page, stopping early (and returning nothing) once `request` is cancelled.
    std::vector<DisplayItem> MakeItems(const Request& request, const std::function<void(int)>& progress) const;
    // Runs the page's job as one of `jobs`: its notifications (start, progress, finish) reach the
    // delegate on the UI thread unless the job is cancelled by then (a newer page of the model,
    // or the model gone). Returns the job's token.
    static std::shared_ptr<Request> Start(std::shared_ptr<const ExcerptJob> job, WindowJobs& jobs);
    // The job also counts the word report of the search (it reads every result's page, so it is
    // done here, off the UI thread, and once).
    void CountReport(std::shared_ptr<const ReportRequest> report) { report_ = std::move(report); }
    // The search matched loosely: each excerpt also marks the page's words it matched.
    void SetLoose(bool loose) { loose_ = loose; }
    // The edition matches Latin letters whatever their case: so do the excerpts' marks.
    void SetLetterCase(LetterCase letterCase) { letterCase_ = letterCase; }

private:
    // The work of the job: the items into the cache; the page's key.
    std::string Run(const JobContext& job) const;

    std::vector<ResultRecord> results_;  // the mark's range
    std::string keywords_;
    std::weak_ptr<ModelDelegate> delegate_;
    std::pair<int, int> mark_;
    int current_;
    std::shared_ptr<DisplayCache> cache_;
    int generation_;
    std::shared_ptr<const ReportRequest> report_;
    bool loose_ = false;
    LetterCase letterCase_ = LetterCase::Exact;
};

class PaliSiamExcerptJob : public ExcerptJob {
public:
    using ExcerptJob::ExcerptJob;
    std::string ProcessExcerpts(const std::string& excerpts) const override;
};
using PaliMahaChulaExcerptJob = PaliSiamExcerptJob;
// Editions without item numbers show the items as "0".
class BookExcerptJob : public ExcerptJob {
public:
    using ExcerptJob::ExcerptJob;
    DisplayItem ProcessResult(int number, const ResultRecord& record, const std::string& excerpts) const override;
};

class Model {
public:
    // The model of edition `code`, its volumes taken from the edition table; throws
    // std::out_of_range for an unknown code. The history and the theme are the user's of `user`.
    Model(std::string code, std::weak_ptr<ModelDelegate> delegate, const UserDataPaths& user);
    // Cancels the model's requests and joins its workers: none outlives the model.
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    const std::string& Code() const { return code_; }

    std::weak_ptr<ModelDelegate> delegate;
    // Indices 0 .. volumes - 1 of the edition.
    std::vector<int> volumes;
    std::vector<int> selectedVolumes;
    int mode = MODE_ALL;
    // Searches match loosely (loose_match.h) where the edition's text is Pali.
    bool loose = false;
    std::vector<ResultRecord> results;

    // The keywords handed to reading windows and put back into the search box.
    virtual std::string Keywords() const { return keywords_; }
    const std::string& TypedKeywords() const { return keywords_; }
    // The keywords in the edition's script (KeywordsInEditionScript): what is highlighted.
    std::string MarkedKeywords() const;
    int CurrentPagination() const { return currentPagination_; }
    std::string CleanKeywords() const;

    // Starts a search; an earlier search of this model that has not finished is cancelled and
    // its results are dropped.
    void Search(const std::string& keywords, bool buddhawaj = false);
    // A search of this model runs (started and neither finished, failed nor cancelled); told by
    // the model's owner through SearchFinished.
    bool Searching() const { return searching_; }
    void SearchFinished() { searching_ = false; }
    // The model's workers: the owner and tests wait on them.
    WorkerGroup& Workers() { return workers_; }
    // Cancels the requests of the model's workers and waits for them to end.
    void Stop();
    // Step 1 of a search without its worker: keeps the keywords, empties marks and cache.
    void StartNewSearch(const std::string& keywords);
    // The worker that Search would start, for the volumes of the current mode.
    std::unique_ptr<SearchJob> MakeWorker(const std::string& keywords, bool buddhawaj);
    void Display(int current);
    void DisplayNext() { Display(currentPagination_ + 1); }
    void DisplayPrevious() { Display(currentPagination_ - 1); }
    void ReloadDisplay() { Display(currentPagination_); }
    // The display items of a page made at once on this thread (tools): stored in the cache.
    void DisplayNow(int current);

    std::pair<int, int> GetMark(int current) const;
    int GetPages() const;
    static std::string PageKey(std::pair<int, int> mark);
    const std::shared_ptr<DisplayCache>& Cache() const { return cache_; }

    std::string MakeHtmlResults(int current) const;
    // The colours of the result pages; without one set, the stored theme's (a desktop-following
    // choice read as a light desktop), read once.
    void SetTheme(ThemeColours theme) { theme_ = std::move(theme); }
    const ThemeColours& Theme() const;
    // The word report of an "@" search with many forms shows its first forms found and the count
    // of those not found, with a link to all of them (and back); a new search shows it short.
    void ShowAllForms(bool all);
    std::string MakeHtmlSuggestion(bool /*found*/) const { return "<br>"; }
    // The edition's not-found text with the keywords (escaped), as a centred heading.
    std::string NotFoundMessage() const;

    // Edition hooks.
    virtual std::unique_ptr<SearchJob> CreateSearchJob(const std::string& keywords, std::vector<int> volumes,
                                                       bool buddhawaj);
    virtual std::shared_ptr<ExcerptJob> CreateExcerptJob(std::pair<int, int> mark, int current);
    // From the edition table.
    virtual int GetSectionBoundary(int position) const;
    virtual std::string SectionName(int index) const;
    virtual std::string ColorCode(int index) const;
    virtual std::string GetBookName(int volume) const;
    std::vector<std::string> GetBookNames() const;
    virtual std::string ConvertSpecialCharacters(const std::string& text) const { return text; }
    bool HasBuddhawaj() const;
    virtual bool HasVolumeSelection() const { return true; }
    virtual bool HasSections() const;

    // Search history. A failing history store is logged and told to the delegate, never thrown:
    // the results of a search are shown whether or not its history row can be kept.
    void LoadHistory(const std::string& keywords, const std::string& code, int total);
    // The options of the latest search, and the history key of keywords searched with them:
    // the edition's conversion of the keywords followed by the options.
    const SearchOptions& LastOptions() const { return options_; }
    std::string HistoryKey(const std::string& keywords) const;
    void SaveHistory(const std::string& code);
    void Read(const std::string& code, int volume, int page, int idx);
    void Skim(int volume, int page, const std::string& code);
    // The history rows of the edition at `index` of the visible languages, in the history database.
    static std::vector<HistoryRow> GetHistories(const std::filesystem::path& historyDb, int index,
                                                bool alphabetSort = true, const std::string& text = "");
    static std::vector<std::string> GetHistoryListItems(const std::filesystem::path& historyDb, int index,
                                                        bool alphabetSort = true, const std::string& text = "");
    const std::vector<int>& ReadItems() const { return read_; }
    const std::vector<int>& SkimmedItems() const { return skimmed_; }
    const std::vector<int>& VisitedPages() const { return visited_; }
    int SelectedItem() const { return selected_; }
    ResultNotes& Notes() { return notes_; }
    // The remark and state (0 none, 1 cross, 2 tick) of a result; ("", 0) when it has none.
    std::pair<std::string, int> GetNote(int idx) const;
    // Stores a result's note and shows the result page again (which writes the history); a
    // note of another edition than this model's is ignored.
    void TakeNote(int idx, const std::string& text, int state, const std::string& code);

protected:
    virtual std::string GetEntry(int n, int volume, int page) const;
    virtual std::string MakeHtmlItemInfo(int volume, const std::string& items) const;
    std::string MakeHtmlSummary() const;
    // After a search with an "@" term: its dictionary word, the forms found in the edition with
    // their page and hit counts, and the forms not found; empty for other searches. Counted once
    // per search.
    std::string MakeHtmlWordReport() const;
    // Gives the job the counting of the word report while the search has none yet.
    void AttachReport(ExcerptJob& job) const;
    std::string GetColorCode(int volume) const;
    // A basket colour of the edition table as the theme shows it (made legible on a dark ground).
    std::string OnTheme(const std::string& colour) const;
    std::vector<int> GetResultSectionCounts() const;
    std::string MakeHtmlEntry(int n, int volume, int page, const std::string& volumeText, const std::string& pageText,
                              int current) const;
    std::string MakeHtmlPagination(int current) const;
    std::string MakeNoteLink(int n, const std::string& volume, const std::string& page) const;

private:
    std::string code_;
    std::filesystem::path historyDb_, configDir_;
    std::string keywords_;
    SearchOptions options_;
    int currentPagination_ = 0;
    std::vector<int> visited_, read_, skimmed_;
    int selected_ = -1;
    ResultNotes notes_;
    bool historyFailed_ = false;  // reported for the current search
    // Logs the error being handled and tells the delegate, once per search. Call it only inside
    // a catch block.
    void HistoryFailed();
    std::shared_ptr<DisplayCache> cache_ = std::make_shared<DisplayCache>();
    bool searching_ = false;
    mutable std::optional<ThemeColours> theme_;
    mutable std::optional<std::string> wordReport_;  // of the current results
    bool allForms_ = false;
    RequestSlot searches_, displays_;
    // Last members: destroyed first, so the workers are joined while the rest is whole. The
    // jobs run on the model's own workers (tests wait on them); they go first, cancelled, so
    // nothing more reaches the delegate while the workers are joined.
    WorkerGroup workers_;
    WindowJobs jobs_{workers_};
};

}  // namespace pv::search
