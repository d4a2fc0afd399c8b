#include "core/search/model.h"

#include <algorithm>
#include <sstream>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/contents.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/search/highlighter.h"
#include "core/search/loose_highlights.h"
#include "core/search/query.h"
#include "core/search/result_links.h"
#include "core/search/word_forms.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/thai_text.h"

namespace pv::search {

namespace {
LetterCase LetterCaseOf(const std::string& code) {
    const Edition* edition = FindEdition(code);
    return edition && edition->caseless ? LetterCase::Folded : LetterCase::Exact;
}
}  // namespace

namespace {
// A word report of up to this many forms is shown whole; a longer one names its first forms found.
constexpr std::size_t WORD_REPORT_WHOLE_UP_TO = 12;
constexpr int WORD_REPORT_SHORT_FORMS = 6;

// Inserted values are not scanned again, so a "%s" typed as a keyword stays as typed. A
// placeholder without a value becomes empty: "%s of %d" with {"1"} gives "1 of ". A "%" before
// another character is copied.
std::string Format(std::string pattern, const std::vector<std::string>& values) {
    // Fills "%s" / "%d" placeholders in order (message ids carry either).
    std::string out;
    std::size_t v = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            out += v < values.size() ? values[v++] : "";
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Thai digits are converted first. Like std::stoi it reads the leading number, so "12a" gives 12;
// text without one, or a number too large for int, gives 0.
int ToInt(const std::string& s) {
    try {
        return std::stoi(ThaiToArabic(s));
    } catch (const std::exception&) {
        return 0;
    }
}

bool Contains(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// The forms of a dictionary word to mark in excerpts, in both scripts (the page is in one).
std::vector<std::string> FormsToMark(const std::string& word) {
    std::vector<std::string> marks;
    for (const auto& form : InstalledFormsOf(word).forms) {
        marks.push_back(FormInScript(form, true));
        marks.push_back(FormInScript(form, false));
    }
    return marks;
}
}  // namespace

// DisplayCache --------------------------------------------------------------------------------

int DisplayCache::Reset() {
    std::lock_guard lock(mutex_);
    pages_.clear();
    report_.reset();
    return ++generation_;
}

int DisplayCache::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

bool DisplayCache::Has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return pages_.count(key) > 0;
}

std::vector<DisplayItem> DisplayCache::Get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(key);
    // Returns a copy, usable after the lock is released. A key that is not stored gives an empty
    // list.
    return it == pages_.end() ? std::vector<DisplayItem>{} : it->second;
}

bool DisplayCache::Store(int generation, const std::string& key, std::vector<DisplayItem> items) {
    std::lock_guard lock(mutex_);
    // A page made before the last Reset is refused: a worker created at generation 3 that finishes
    // after Reset has made it 4 stores nothing and gets false.
    if (generation != generation_) return false;
    pages_[key] = std::move(items);
    return true;
}

std::optional<WordReport> CountWordReport(const ReportRequest& request) {
    WordForms forms;
    try {
        forms = InstalledFormsOf(request.word);
    } catch (const std::exception&) {
        return std::nullopt;  // a word the look-up does not know was refused by the search itself
    }
    return WordReport{forms.lemma, CountForms(forms, request.thaiScript, request.loose, ContentsOf(request.results))};
}

std::optional<WordReport> DisplayCache::Report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

void DisplayCache::StoreReport(int generation, WordReport report) {
    std::lock_guard lock(mutex_);
    if (generation == generation_) report_ = std::move(report);
}

namespace {
// The excerpts are made (and kept) once in the light themes' hit colour; a page in another theme
// recolours them as it is put together, so a theme change needs no new excerpts.
constexpr const char* EXCERPT_HIT_ATTRIBUTES = "size=\"4\" color=\"purple\"";

std::string ThemedExcerpts(const std::string& excerpts, const ThemeColours& theme) {
    const std::string from = EXCERPT_HIT_ATTRIBUTES;
    const std::string to = "size=\"4\" color=\"" + theme.hit + "\"";
    if (from == to) return excerpts;
    std::string out;
    out.reserve(excerpts.size());
    std::size_t start = 0;
    for (auto at = excerpts.find(from); at != std::string::npos; at = excerpts.find(from, start)) {
        out.append(excerpts, start, at - start).append(to);
        start = at + from.size();
    }
    return out.append(excerpts, start, std::string::npos);
}

}  // namespace

// Excerpt jobs ---------------------------------------------------------------------------

ExcerptJob::ExcerptJob(std::vector<ResultRecord> results, std::string keywords, std::weak_ptr<ModelDelegate> delegate,
                       std::pair<int, int> mark, int current, std::shared_ptr<DisplayCache> cache)
    : results_(std::move(results)),
      keywords_(std::move(keywords)),
      delegate_(std::move(delegate)),
      mark_(mark),
      current_(current),
      cache_(std::move(cache)),
      generation_(cache_->Generation()) {}

DisplayItem ExcerptJob::ProcessResult(int number, const ResultRecord& r, const std::string& excerpts) const {
    return {number, r.volume, r.page, r.items, excerpts};
}

std::string PaliSiamExcerptJob::ProcessExcerpts(const std::string& excerpts) const {
    return ConvertToThaiSearch(excerpts, true);
}

DisplayItem BookExcerptJob::ProcessResult(int number, const ResultRecord& r, const std::string& excerpts) const {
    return {number, r.volume, r.page, "0", excerpts};
}

std::vector<DisplayItem> ExcerptJob::MakeItems(const std::function<void(int)>& progress) const {
    return MakeItems(Request(), progress);
}

std::vector<DisplayItem> ExcerptJob::MakeItems(const Request& request, const std::function<void(int)>& progress) const {
    const std::vector<std::string> terms = HighlightTerms(keywords_, FormsToMark);
    Highlighter highlighter(terms, letterCase_);
    MyHtmlFormatter formatter("font", EXCERPT_HIT_ATTRIBUTES);
    std::vector<DisplayItem> items;
    // The page texts of this page's results alone.
    const std::vector<std::string> contents = ContentsOf(results_);
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (request.Cancelled()) return {};
        std::string excerpts;
        if (auto words = loose_ ? LooselyMatchedWords(keywords_, contents[i]) : std::vector<std::string>();
            !words.empty()) {
            // The page's own spellings that the loose search matched, after the typed terms.
            std::vector<std::string> pageTerms = terms;
            pageTerms.insert(pageTerms.end(), words.begin(), words.end());
            excerpts = Highlighter(std::move(pageTerms), letterCase_).Excerpts(contents[i], formatter);
        } else {
            excerpts = highlighter.Excerpts(contents[i], formatter);
        }
        excerpts = ProcessExcerpts(excerpts);
        items.push_back(ProcessResult(mark_.first + int(i) + 1, results_[i], excerpts));
        if (progress) progress(int(i) + 1);
    }
    return items;
}

std::string ExcerptJob::Run(const JobContext& job) const {
    // Errors of a page are the error log's: the page simply does not change.
    try {
        auto delegate = delegate_;
        // A page that is no longer the model's current request changes nothing on screen: not
        // the page, not the gauge, not the status bar (the job's posts are dropped then).
        auto post = [&job, delegate](std::function<void(ModelDelegate&)> call) {
            job.Post([delegate, call = std::move(call)] {
                if (auto d = delegate.lock()) call(*d);
            });
        };
        post([](ModelDelegate& d) { d.DisplayWillStart(); });
        std::string key = Model::PageKey(mark_);
        if (!cache_->Has(key)) {
            auto items = MakeItems(
                job.Token(), [&post](int count) { post([count](ModelDelegate& d) { d.DisplayDidProgress(count); }); });
            if (job.Cancelled()) return key;
            cache_->Store(generation_, key, std::move(items));
        }
        if (report_ && !cache_->Report())
            if (auto report = CountWordReport(*report_); report && !job.Cancelled())
                cache_->StoreReport(generation_, std::move(*report));
        return key;
    } catch (...) {
        ReportCurrentException();
        throw;
    }
}

std::shared_ptr<Request> ExcerptJob::Start(std::shared_ptr<const ExcerptJob> job, WindowJobs& jobs) {
    return jobs.Start([job](JobContext& context) { return job->Run(context); },
                      [delegate = job->delegate_, current = job->current_](const JobResult<std::string>& result) {
                          if (!result.Ok()) return;
                          if (auto d = delegate.lock()) d->DisplayDidFinish(result.Value(), current);
                      });
}

// Model -------------------------------------------------------------------------------------

Model::Model(std::string code, std::weak_ptr<ModelDelegate> delegate, const UserDataPaths& user)
    : delegate(std::move(delegate)), code_(std::move(code)), historyDb_(user.historyDb), configDir_(user.configDir) {
    int count = EditionOf(code_).volumes;
    for (int i = 0; i < count; ++i) volumes.push_back(i);
}

// Joins the workers while the members they may use still exist.
Model::~Model() { Stop(); }

void Model::Stop() {
    searches_.Cancel();
    displays_.Cancel();
    jobs_.CancelAll();
    searching_ = false;
    workers_.Join();
}

std::string Model::MarkedKeywords() const { return KeywordsInEditionScript(Code(), keywords_); }

// The namespace is needed: inside the class the plain name means this method.
std::string Model::CleanKeywords() const { return search::CleanKeywords(keywords_); }

void Model::StartNewSearch(const std::string& keywords) {
    keywords_ = keywords;
    currentPagination_ = 0;
    visited_.clear();
    read_.clear();
    skimmed_.clear();
    selected_ = -1;
    historyFailed_ = false;
    displays_.Cancel();
    cache_->Reset();
    wordReport_.reset();
    allForms_ = false;
}

void Model::ShowAllForms(bool all) {
    allForms_ = all;
    wordReport_.reset();
}

std::unique_ptr<SearchJob> Model::MakeWorker(const std::string& keywords, bool buddhawaj) {
    auto worker = CreateSearchJob(keywords, mode == MODE_ALL ? volumes : selectedVolumes, buddhawaj);
    if (worker) worker->SetLoose(loose);
    return worker;
}

void Model::Search(const std::string& keywords, bool buddhawaj) {
    searches_.Cancel();  // the search before this one
    StartNewSearch(keywords);
    options_ = {};
    options_.buddhawaj = buddhawaj && HasBuddhawaj();
    options_.loose = loose && EditionOf(Code()).paliText;
    // A custom choice of every volume searches as "all".
    if (mode == MODE_CUSTOM && HasVolumeSelection() && selectedVolumes != volumes) options_.volumes = selectedVolumes;
    results.clear();
    if (auto worker = MakeWorker(keywords, buddhawaj)) {
        // The report of an "@" search is counted by the search itself, as it reads the pages.
        worker->ReportTo([cache = cache_, generation = cache_->Generation()](WordReport report) {
            cache->StoreReport(generation, std::move(report));
        });
        searching_ = true;
        searches_.Hold(worker->Start(jobs_));
    }
}

std::unique_ptr<SearchJob> Model::CreateSearchJob(const std::string& keywords, std::vector<int> volumes,
                                                  bool buddhawaj) {
    return MakeSearchJob(Code(), keywords, std::move(volumes), delegate, buddhawaj && HasBuddhawaj());
}

bool Model::HasBuddhawaj() const { return EditionOf(Code()).buddhawaj; }

std::string Model::NotFoundMessage() const {
    std::string text = Tr(EditionOf(Code()).notFoundText);
    auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, EscapeHtml(TypedKeywords()));
    // A Thai word finds nothing in the Pali that stands in for a translation: say why.
    if (Cat().IsStandIn(Code()))
        text +=
            "<br><font size=\"3\">ฉบับนี้ในชุดข้อมูลนี้เก็บข้อความบาลี (อักษรไทย) ไว้แทนคำแปลภาษาไทย "
            "โปรดค้นด้วยคำบาลี</font>";
    return "<div align=\"center\"><h2>" + text + "</h2></div>";
}

std::shared_ptr<ExcerptJob> Model::CreateExcerptJob(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(results.begin() + mark.first, results.begin() + mark.second);
    return std::make_shared<ExcerptJob>(std::move(range), MarkedKeywords(), delegate, mark, current, cache_);
}

void Model::AttachReport(ExcerptJob& job) const {
    if (cache_->Report()) return;
    std::string word = FirstWordTerm(keywords_);
    if (word.empty()) return;
    job.CountReport(std::make_shared<const ReportRequest>(
        ReportRequest{std::move(word), !EditionOf(Code()).romanScript, options_.loose, results}));
}

std::pair<int, int> Model::GetMark(int current) const {
    int start = (current - 1) * ITEMS_PER_PAGE;
    int end = std::min(start + ITEMS_PER_PAGE, int(results.size()));
    return {start, end};
}

int Model::GetPages() const { return (int(results.size()) + ITEMS_PER_PAGE - 1) / ITEMS_PER_PAGE; }

std::string Model::PageKey(std::pair<int, int> mark) {
    return std::to_string(mark.first) + ":" + std::to_string(mark.second);
}

void Model::Display(int current) {
    if (results.empty() || current < 1 || current > GetPages()) return;
    if (current != currentPagination_) {
        currentPagination_ = current;
        if (auto d = delegate.lock()) d->SaveScrollPosition(0);
    }
    // The editions make jobs of their own kinds; every kind counts the report.
    auto job = CreateExcerptJob(GetMark(current), current);
    job->SetLoose(options_.loose);
    job->SetLetterCase(LetterCaseOf(Code()));
    AttachReport(*job);
    displays_.Hold(ExcerptJob::Start(std::move(job), jobs_));
    if (!Contains(visited_, current)) visited_.push_back(current);
    SaveHistory(Code());
}

void Model::DisplayNow(int current) {
    if (results.empty() || current < 1 || current > GetPages()) return;
    currentPagination_ = current;
    // Tools search without Search (and its options): the model's own switch says how they matched.
    const bool looseMatch = loose && EditionOf(Code()).paliText;
    auto worker = CreateExcerptJob(GetMark(current), current);
    worker->SetLoose(looseMatch);
    worker->SetLetterCase(LetterCaseOf(Code()));
    if (!cache_->Has(PageKey(GetMark(current))))
        cache_->Store(cache_->Generation(), PageKey(GetMark(current)), worker->MakeItems());
    if (auto word = FirstWordTerm(keywords_); !word.empty() && !cache_->Report())
        if (auto report = CountWordReport({word, !EditionOf(Code()).romanScript, looseMatch, results}))
            cache_->StoreReport(cache_->Generation(), std::move(*report));
    if (!Contains(visited_, current)) visited_.push_back(current);
}

// The number of the last volume of a section; callers compare with <=, so the boundary volume
// belongs to the section it ends. A position outside 0 to 2 is moved to the nearest end.
int Model::GetSectionBoundary(int position) const {
    return EditionOf(Code()).searchSections[std::size_t(std::clamp(position, 0, 2))];
}

bool Model::HasSections() const { return EditionOf(Code()).HasSearchSections(); }

std::string Model::SectionName(int index) const {
    static const char* const IDS[3] = {"Section 1", "Section 2", "Section 3"};
    return Tr(IDS[std::clamp(index, 0, 2)]);
}

std::string Model::ColorCode(int index) const {
    return EditionOf(Code()).colours[std::size_t(std::clamp(index, 0, 2))];
}

std::string Model::GetBookName(int volume) const {
    // An edition may borrow the book names of another; a null pointer means it has its own.
    const char* namesOf = EditionOf(Code()).bookNamesOf;
    return Cat().tables.BookName(namesOf ? std::string(namesOf) : Code(), volume);
}

std::vector<std::string> Model::GetBookNames() const {
    std::vector<std::string> names;
    for (std::size_t v = 1; v <= volumes.size(); ++v) names.push_back(GetBookName(int(v)));
    return names;
}

std::string Model::OnTheme(const std::string& colour) const {
    const ThemeColours& theme = Theme();
    return theme.dark ? LegibleOn(colour, theme.background) : colour;
}

const ThemeColours& Model::Theme() const {
    if (!theme_) theme_ = LoadThemeColours(configDir_, SEARCH);  // read once, not per page
    return *theme_;
}

// With boundaries of 10 and 20, volume 10 gets the first colour, 11 to 20 the second and 21 the
// third. The third boundary is not consulted, so a volume past it still counts as the last
// section.
std::string Model::GetColorCode(int volume) const {
    if (!HasSections()) return {};
    if (volume <= GetSectionBoundary(0)) return ColorCode(0);
    if (volume <= GetSectionBoundary(1)) return ColorCode(1);
    return ColorCode(2);
}

std::vector<int> Model::GetResultSectionCounts() const {
    std::vector<int> counts(3, 0);
    for (const auto& r : results) {
        int v = ToInt(r.volume);
        counts[v <= GetSectionBoundary(0) ? 0 : v <= GetSectionBoundary(1) ? 1 : 2]++;
    }
    return counts;
}

std::string Model::MakeHtmlSummary() const {
    if (!HasSections()) return {};
    const std::string spacer = "<td>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>";
    auto counts = GetResultSectionCounts();
    std::string names, numbers;
    for (int i = 0; i < 3; ++i) {
        if (i) {
            names += spacer;
            numbers += spacer;
        }
        names += "<td align=\"center\"><b><font color=\"" + OnTheme(ColorCode(i)) + "\">" + SectionName(i) +
                 "</font></b></td>";
        numbers += "<td align=\"center\">" + ArabicToThai(counts[std::size_t(i)]) + " " + Tr("Page unit") + "</td>";
    }
    return "<div align=\"center\"><table cellpadding=\"0\"><tr>" + names + "</tr><tr>" + numbers +
           "</tr></table></div><br/><p/>";
}

std::string Model::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". " + Tr("Tipitaka volume") + " " + ArabicToThai(volume) + " " + Tr("Page") + " " +
           ArabicToThai(page);
}

std::string Model::MakeHtmlItemInfo(int volume, const std::string& items) const {
    if (!HasSections()) return {};
    std::istringstream in(items);
    std::vector<std::string> numbers;
    std::string word;
    while (in >> word) numbers.push_back(ArabicToThai(word));
    std::string label = EscapeHtml(GetBookName(volume));
    // A page without numbered paragraphs (a translation's) names its book alone.
    if (!numbers.empty())
        label += " " + Tr("Item") + " " + (numbers.size() == 1 ? numbers[0] : numbers.front() + " - " + numbers.back());
    return "<font size=\"4\" color=\"" + OnTheme(GetColorCode(volume)) + "\">" + label + "</font>";
}

std::string Model::MakeHtmlEntry(int n, int volume, int page, const std::string& volumeText,
                                 const std::string& pageText, int current) const {
    std::string text = GetEntry(n, volume, page);
    // The sutta or chapter of the page beside its volume and page.
    if (auto unit = EditionUnitTitle(Code(), volume, page)) text += " — " + EscapeHtml(*unit);
    bool read = Contains(read_, n), skimmed = Contains(skimmed_, n);
    std::string label = read ? Tr("(read)") : skimmed ? Tr("(skimmed)") : "";
    std::string styled;
    const ThemeColours& theme = Theme();
    if (n == selected_) {
        styled = "<table><tr><td bgcolor=\"" + theme.selectedGround + "\"><font color=\"" + theme.selectedText +
                 "\"><b>" + text + "</b></font></td></tr></table>";
        label.clear();
    } else if (read || skimmed) {
        styled = "<font color=\"" + theme.muted + "\" bgcolor=\"" + theme.readGround + "\">" + text + "</font>";
    } else {
        styled = "<font color=\"" + theme.entry + "\"><b>" + text + "</b></font>";
    }
    std::string link = MakeReadLink(volumeText, pageText, Code(), current, ITEMS_PER_PAGE, results.size(), n);
    return "<font size=\"4\"><a href=\"" + EscapeHtml(link) + "\">" + styled + "</a> <font color=\"" + theme.label +
           "\">" + label + "</font><br></font>";
}

std::string Model::MakeNoteLink(int n, const std::string& volume, const std::string& page) const {
    // The namespace picks the free function that builds the address; the plain name would be this
    // method.
    std::string out = "<a href=\"" + EscapeHtml(search::MakeNoteLink(n, volume, page, Code())) +
                      "\"><img src=\"memory:edit-notes.png\"></a> ";
    std::string image, remark;
    for (const auto& [number, note] : notes_)
        if (number == n) {
            // State 0 has no image, and a result without a note gets the edit link alone.
            if (note.second == 1) image = "<img src=\"memory:not-ok.png\">";
            if (note.second == 2) image = "<img src=\"memory:ok.png\">";
            if (!note.first.empty()) remark = "(" + EscapeHtml(note.first) + ")";
        }
    return out + image + " " + remark;
}

std::string Model::MakeHtmlPagination(int current) const {
    std::string out = "<div align=\"center\">" + Tr("All results") + "<p>";
    for (int page = 1; page <= GetPages(); ++page) {
        if (page == current) {
            out += "<span><b><font color=\"" + Theme().current + "\">" + ArabicToThai(page) + "</font></b></span> ";
        } else {
            out += "<span><a href=\"" + MakePaginationLink(page, ITEMS_PER_PAGE, results.size()) + "\"><font color=\"" +
                   (Contains(visited_, page) ? Theme().visited : Theme().entry) + "\">" + ArabicToThai(page) +
                   "</font></a></span> ";
        }
    }
    return out + "</p></div>";
}

std::string Model::MakeHtmlResults(int current) const {
    auto mark = GetMark(current);
    const ThemeColours& theme = Theme();
    std::string html = "<html>" + BodyTag(theme);
    html += MakeHtmlSummary();
    html += MakeHtmlWordReport();
    // Keywords come from the user: escaped, so they can never become markup or links.
    html += "<div align=\"center\"><font size=\"3\" color=\"" + theme.caption + "\">" +
            Format(Tr("Search results %s - %s of %s for keyword \"%s\""),
                   {ArabicToThai(mark.first + 1), ArabicToThai(mark.second), ArabicToThai(long(results.size())),
                    EscapeHtml(CleanKeywords())}) +
            "</font></div>";
    html += MakeHtmlSuggestion(!results.empty());
    for (const auto& item : cache_->Get(PageKey(mark))) {
        int volume = ToInt(item.volume), page = ToInt(item.page);
        html += "<div>" + MakeHtmlEntry(item.number, volume, page, item.volume, item.page, current) +
                "<font size=\"4\">" + ThemedExcerpts(item.excerpts, theme) + "</font><br>" +
                MakeHtmlItemInfo(volume, item.items) + "</div> " + MakeNoteLink(item.number, item.volume, item.page) +
                " <br>";
    }
    html += "<br>" + MakeHtmlPagination(current) + "</body></html>";
    return html;
}

std::string Model::MakeHtmlWordReport() const {
    if (wordReport_) return *wordReport_;
    // Counted by the excerpt job of the first result page; nothing until it has.
    const auto report = cache_->Report();
    if (!report) return {};
    // A word of many forms (dhamma has some fifty) is shown short, so that the results stay on a
    // small screen: its most frequent forms found, and how many were not found.
    const bool whole = allForms_ || report->counts.size() <= WORD_REPORT_WHOLE_UP_TO;
    std::string found, missing;
    int foundCount = 0, missingCount = 0;
    for (const auto& c : report->counts) {
        if (c.hits == 0) {
            ++missingCount;
            missing += (missing.empty() ? "" : ", ") + EscapeHtml(c.form);
            continue;
        }
        if (whole || foundCount < WORD_REPORT_SHORT_FORMS)
            found += (found.empty() ? "" : ", ") + std::string("<b>") + EscapeHtml(c.form) + "</b> (" +
                     ArabicToThai(c.pages) + " " + Tr("Page unit") + " " + ArabicToThai(c.hits) + " ครั้ง)";
        ++foundCount;
    }
    if (!whole && foundCount > WORD_REPORT_SHORT_FORMS) found += " …";
    std::string rest;
    if (whole && missingCount) rest = "รูปคำที่ไม่พบ: " + missing;
    if (!whole && missingCount) rest = "รูปคำที่ไม่พบ: " + ArabicToThai(missingCount) + " รูป";
    if (report->counts.size() > WORD_REPORT_WHOLE_UP_TO)
        rest += std::string(rest.empty() ? "" : " &nbsp; ") + "<a href=\"" + MakeFormsLink(!allForms_) + "\">" +
                (allForms_ ? "แสดงเฉพาะรูปคำที่พบมาก" : "แสดงทุกรูปคำ") + "</a>";
    wordReport_ = "<div align=\"center\"><font size=\"3\">คำ <b>" + EscapeHtml(report->lemma) + "</b> พบ " +
                  ArabicToThai(foundCount) + " จาก " + ArabicToThai(long(report->counts.size())) +
                  " รูปคำในพจนานุกรม: " + found + "</font>" +
                  (rest.empty() ? "" : "<br><font size=\"2\" color=\"" + Theme().muted + "\">" + rest + "</font>") +
                  "</div><br/>";
    return *wordReport_;
}

// History -----------------------------------------------------------------------------------

void Model::HistoryFailed() {
    if (historyFailed_) return;
    historyFailed_ = true;
    ReportCurrentException();
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {}
    if (auto d = delegate.lock()) d->HistoryDidFail(message);
}

void Model::LoadHistory(const std::string& keywords, const std::string& code, int total) {
    selected_ = -1;
    try {
        HistoryStore store(historyDb_.string());
        auto row = store.Find(keywords, code);
        if (!row) row = store.Create(keywords, code, total);
        read_ = SplitNumbers(row->read);
        skimmed_ = SplitNumbers(row->skimmed);
        visited_ = SplitNumbers(row->pages);
        notes_ = DecodeNotes(row->notes);
    } catch (...) {
        read_.clear();
        skimmed_.clear();
        visited_.clear();
        notes_.clear();
        HistoryFailed();
    }
}

// The options are part of the key, so the same words searched with other options have a row, and
// marks, of their own.
std::string Model::HistoryKey(const std::string& keywords) const {
    return ConvertSpecialCharacters(keywords) + OptionsSuffix(options_);
}

void Model::SaveHistory(const std::string& code) {
    if (keywords_.empty() || code != Code()) return;
    try {
        HistoryStore store(historyDb_.string());
        auto row = store.Find(HistoryKey(keywords_), code);
        if (!row) return;
        store.Update(row->id, JoinNumbers(read_), JoinNumbers(skimmed_), JoinNumbers(visited_), EncodeNotes(notes_));
    } catch (...) {
        HistoryFailed();
    }
}

// A result without a note reads as an empty remark with state 0.
std::pair<std::string, int> Model::GetNote(int idx) const {
    for (const auto& [number, note] : notes_)
        if (number == idx) return note;
    return {"", 0};
}

// Replaces the note of the result or appends a new one, so that a number has at most one note and
// MakeNoteLink finds a single match. A note for another edition is ignored.
void Model::TakeNote(int idx, const std::string& text, int state, const std::string& code) {
    if (code != Code()) return;
    bool stored = false;
    for (auto& [number, note] : notes_)
        if (number == idx) {
            note = {text, state};
            stored = true;
        }
    if (!stored) notes_.push_back({idx, {text, state}});
    ReloadDisplay();
}

void Model::Read(const std::string& code, int /*volume*/, int /*page*/, int idx) {
    if (code != Code()) return;
    // Set even when idx is 0 or less, which then selects no result and marks nothing as read.
    selected_ = idx;
    if (idx > 0 && !Contains(read_, idx)) {
        // A result is either read or skimmed: reading takes it off the skimmed list, and Skim
        // passes over results already read.
        std::erase(skimmed_, idx);
        read_.push_back(idx);
    }
    ReloadDisplay();
}

void Model::Skim(int volume, int page, const std::string& code) {
    if (code != Code()) return;
    bool marked = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        int n = int(i) + 1;
        if (ToInt(results[i].volume) == volume && ToInt(results[i].page) == page && !Contains(skimmed_, n) &&
            !Contains(read_, n)) {
            skimmed_.push_back(n);
            marked = true;
        }
    }
    // One display (and one history write) for all the results of the page.
    if (marked) ReloadDisplay();
}

std::vector<HistoryRow> Model::GetHistories(const std::filesystem::path& historyDb, int index, bool alphabetSort,
                                            const std::string& text) {
    std::string code = Cat().CodeOfLangPosition(index);
    if (code.empty()) return {};
    try {
        return HistoryStore(historyDb.string()).List(code, alphabetSort, text);
    } catch (const std::exception&) {
        return {};  // an unreadable data.sqlite is reported at start; the list stays empty
    }
}

std::vector<std::string> Model::GetHistoryListItems(const std::filesystem::path& historyDb, int index,
                                                    bool alphabetSort, const std::string& text) {
    std::vector<std::string> lines;
    for (const auto& row : GetHistories(historyDb, index, alphabetSort, text))
        lines.push_back(row.keywords + " (" + std::to_string(row.total) + ")");
    return lines;
}

}  // namespace pv::search
