/*
 * Takes a query from the search box to a shown result page and on to a reading window, keeping one
 * search model per edition position. Search hands the text and the ticked options to the current
 * model; the model reports back through its ModelDelegateProxy, and the handlers here store what
 * came in that model and touch the view only when it is the current one. SelectLanguage then
 * rebuilds the whole window from whatever state the newly chosen model was left in. current_ ties
 * this together: ModelAt must have made the model of a position before current_ names it, because
 * Model() and IsCurrent throw for a position without one.
 */
#include "ui/search/presenter.h"
#include "ui/widgets/reference_problem.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>

#include "core/annotations/notes.h"
#include "core/backup/backup_archive.h"
#include "core/backup/phone_import.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/search/edition_holdings.h"
#include "core/search/edition_models.h"
#include "core/search/highlighter.h"
#include "core/search/result_links.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/user_data_dir.h"
#include "core/userdata/user_databases.h"
#include "core/utils/thai_text.h"
#include "ui/account/dialogs.h"
#include "ui/dialogs/bookmark_dialogs.h"
#include "ui/search/search_texts.h"
#include "ui/search/start_page.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/note_files.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui::search {

using SearchModel = pv::search::Model;

// Notifications of one model's workers, forwarded with the model they belong to: a search that
// finishes after the user chose another edition lands in its own model, not the current one.
class Presenter::ModelDelegateProxy : public pv::search::ModelDelegate {
public:
    ModelDelegateProxy(Presenter& presenter) : presenter_(presenter) {}
    // Filled in by ModelAt once the model exists, since the proxy has to be made first; a
    // notification before that would be forwarded with a null model.
    SearchModel* model = nullptr;
    void SearchWillStart(const std::string& keywords) override { presenter_.SearchWillStart(model, keywords); }
    void SearchDidFinish(std::vector<pv::search::ResultRecord>& results, const std::string& keywords) override {
        presenter_.SearchDidFinish(model, results, keywords);
    }
    void SearchDidFail(const std::string& message, const std::string&) override {
        presenter_.SearchDidFail(model, message);
    }
    void SaveScrollPosition(int position) override { presenter_.ModelScrollPosition(model, position); }
    void DisplayWillStart() override { presenter_.DisplayWillStart(model); }
    void DisplayDidProgress(int count) override { presenter_.DisplayDidProgress(model, count); }
    void DisplayDidFinish(const std::string& key, int current) override {
        presenter_.DisplayDidFinish(model, key, current);
    }
    void HistoryDidFail(const std::string&) override { presenter_.HistoryDidFail(model); }

private:
    Presenter& presenter_;
};

namespace {
// True for an empty text and for one of only spaces and plus signs: " + +" is blank, "+a" is not.
// The cast is needed because isspace is undefined for negative values, which the bytes of
// non-ASCII UTF-8 text are where char is signed.
bool IsBlankQuery(const std::string& keywords) {
    for (char c : keywords)
        if (c != '+' && !std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Utf8(char32_t c) { return pv::search::ToUtf8(std::u32string(1, c)); }
}  // namespace

// The order of the body matters. ModelAt(0) comes first because Model(), Code() and the start page
// need the model of current_, which is 0 here. started_ is set last, so that the edition restored
// on the way does not have its word list made before anything is typed.
Presenter::Presenter(SearchHost& host, SearchViewRole& view)
    : host_(host),
      view_(view),
      dicts_([&view](dict::Kind kind, std::function<void()> gone) {
          return view.CreateDictWindow(kind, std::move(gone));
      }),
      offers_(view.OffersView()) {
    offers_.onTaken = [this](const std::string& text) { ShowInputText(text); };
    // A reference typed into the box: going to it is the first row, chosen, so that Enter opens
    // it; Up or Escape, then Enter, still searches.
    offers_.SetActionSource([this](const std::string& typed) -> std::optional<OfferRow> {
        // Asked at each change of the text, so texts that do not look like a reference are turned
        // away before a row is built.
        if (!pv::cite::LooksLikeReference(typed)) return std::nullopt;
        OfferRow row;
        row.kind = OfferRow::Kind::Action;
        row.text = GO_TO_OFFER + Trim(typed);
        // The typed text is captured by copy, because the row outlives this call and runs only
        // when it is taken.
        row.run = [this, typed] { GoToReference(typed); };
        row.chosenFirst = true;
        return row;
    });
    RegisterNoteFileHandler();
    ModelAt(0);
    // The first edition's options, as choosing it would set them.
    view_.EnableBuddhawaj(Model().HasBuddhawaj());
    view_.EnableLoose(EditionOf(Model().Code()).paliText);
    RefreshHistoryList(0, true, "");
    view_.Start();
    RestoreChosenEdition();
    view_.SetPage(PageWithoutResults());
    openNewWindow_ = LoadOpenNewWindow(host_.UserPaths().configDir);
    view_.SetOpenNewWindowBox(openNewWindow_);
    UpdateUserDatabases();
    started_ = true;
}

Presenter::~Presenter() = default;

// Sorting selection 0 means alphabetical order, here and wherever the history list is read.
void Presenter::UserDataChanged() { RefreshHistoryList(current_, view_.SortingSelection() == 0, view_.FilterText()); }

void Presenter::RestoreChosenEdition() {
    // An edition that this build no longer lists leaves the first one chosen.
    auto code = LoadChosenEdition(host_.UserPaths().configDir);
    // Nothing was saved: the constructor's edition at position 0 stays.
    if (!code) return;
    int position = Cat().LangPositionOfCode(*code);
    // Position 0 is already set up by the constructor, and a negative position means the code is
    // not listed.
    if (position <= 0 || position == current_) return;
    // Called while the window is being built: a failure here is reported and the start goes on.
    try {
        view_.SetLanguageSelection(position);
        SelectLanguage(position);
    } catch (...) {
        ReportCurrentException();
    }
}

// Finds the model of an edition position or makes it on first use. Models are not removed from
// models_ while the presenter lives, so a pointer to one stays good across a change of edition;
// the proxies and SelectVolumes rely on this.
SearchModel& Presenter::ModelAt(int position) {
    auto it = models_.find(position);
    if (it != models_.end()) return *it->second;
    auto proxy = std::make_shared<ModelDelegateProxy>(*this);
    auto model = pv::search::SearchModelCreator::Create(proxy, position, host_.UserPaths());
    if (!model) throw std::invalid_argument("no search model for position " + std::to_string(position));
    // The address stays the same when the unique_ptr is moved into the map below, so the proxy can
    // be told of it now.
    proxy->model = model.get();
    model->SetTheme(ThemeOf(host_.UserPaths().configDir, SEARCH));
    proxies_[position] = proxy;
    return *(models_[position] = std::move(model));
}

// Compares addresses, so a notification counts as current by its model and not by its keywords or
// edition code. It throws when current_ has no model, which is why SelectLanguage calls ModelAt
// before it changes current_.
bool Presenter::IsCurrent(const SearchModel* model) const { return model == models_.at(current_).get(); }

std::string Presenter::PageBodyTag() const { return BodyTag(ThemeOf(host_.UserPaths().configDir, SEARCH)); }

std::string Presenter::StartPage() const {
    // Read once and kept in a mutable member, as this method is const and the start page is built
    // again at each change of edition or theme and when the box is emptied.
    if (!holdings_) holdings_ = pv::search::HoldingsOfDataSet();  // the data set stays as it is while we run
    auto chosen = std::find_if(holdings_->begin(), holdings_->end(),
                               [this](const pv::search::EditionHoldings& h) { return h.code == Code(); });
    // An edition that the holdings do not list gets the Thai-script examples.
    const ExampleScript script = chosen != holdings_->end() ? ExampleScriptOf(*chosen) : ExampleScript::ThaiScriptPali;
    const UserDataPaths& user = host_.UserPaths();
    return StartPageHtml(ThemeOf(user.configDir, SEARCH), *holdings_, LoadSession(SessionFile(user.configDir)).tabs,
                         script);
}

std::string Presenter::PageWithoutResults() const {
    // With results present the page stays blank, because the callers that switch edition or theme
    // ask the model to display them right afterwards.
    return Model().results.empty() && !Model().Searching() ? StartPage() : BlankPage();
}

// PageBodyTag gives only the opening tag, so each page built here closes the body itself.
std::string Presenter::BlankPage() const { return "<html>" + PageBodyTag() + "</body></html>"; }

void Presenter::SetFocus() { view_.FocusSearch(); }

// The keywords are those of the current model, not what stands in the box now, so text typed but
// not searched does not reach a reading window.
std::optional<std::string> Presenter::CurrentKeywords() const {
    std::string keywords = Model().Keywords();
    if (keywords.empty()) return std::nullopt;
    // The page is in the edition's script: a word typed in the other one is marked as searched.
    return pv::search::KeywordsInEditionScript(Model().Code(), keywords);
}

void Presenter::OpenAccount() {
    view_.ShowAccountDialog(account::DefaultAccountServices(host_.UserPaths()));
    // A restored backup may have brought search history.
    RefreshHistoryList(current_, view_.SortingSelection() == 0, view_.FilterText());
}
// The edition code saved here is what RestoreChosenEdition reads at the next start.
void Presenter::SaveSearches() {
    view_.SaveSearches();
    SaveChosenEdition(host_.UserPaths().configDir, Code());
}
void Presenter::SaveHistory(const std::string& code) { Model().SaveHistory(code); }
void Presenter::AllowClose() {
    canBeClosed_ = true;
    view_.AllowClose();
}
void Presenter::NotAvailable(const std::string& feature) { host_.ShowNotAvailable(feature); }

// An unlisted code or the edition already chosen changes nothing, so its page, keywords and scroll
// position stay. The selection in the view is set separately, since SelectLanguage does not move
// it.
void Presenter::ChooseEdition(const std::string& code) {
    int position = Cat().LangPositionOfCode(code);
    if (position < 0 || position == current_) return;
    view_.SetLanguageSelection(position);
    SelectLanguage(position);
}

void Presenter::OpenSearchAndCompareDialog() { view_.ShowSearchAndCompareWindow(*this); }

void Presenter::OnSearchAndCompareItemClick(const compare::Passage& first, const compare::Passage& second) {
    host_.ReadAndCompare(first, second);
}

void Presenter::ShowAboutDialog() { view_.ShowAboutDialog(); }
// The note is found by the result's index in the current model; the volume and page are not used.
// A dialog closed without an answer writes nothing.
void Presenter::TakeNote(const std::string& code, int, int, int idx) {
    auto [text, state] = Model().GetNote(idx);
    auto answer = view_.ShowNoteDialog(text, state);
    if (answer) Model().TakeNote(idx, answer->first, answer->second, code);
}

void Presenter::ShowNotesManager() {
    if (auto chosen = view_.ShowNoteManager()) OpenBook(chosen->volume, chosen->page, chosen->code);
}

bool Presenter::WriteXmlNoteFile(int volume, int page, const std::string& code, const std::string& text) {
    try {
        return pv::annotations::WriteXmlNoteFile(host_.UserPaths().notesDir, host_.UserPaths().noteDb, volume, page,
                                                 code, text);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

// Returns whether a search was handed to the model, not whether anything was found; a blank query
// returns false and leaves the edition and the page as they were. The outcome arrives later
// through the model's notifications.
bool Presenter::Search(std::optional<std::string> keywords, std::optional<std::string> code, bool refreshHistoryList) {
    refreshHistory_ = refreshHistoryList;
    offers_.Close();
    // Read before the edition may change below: SelectLanguage puts the other edition's own
    // keywords into the box, which is also why the text is set again after it.
    std::string text = keywords ? *keywords : view_.SearchText();
    if (IsBlankQuery(text)) return false;
    if (code) {
        int position = Cat().LangPositionOfCode(*code);
        if (position >= 0 && position != view_.LanguageSelection()) {
            view_.SetLanguageSelection(position);
            SelectLanguage(position);
        }
    }
    view_.SetSearchText(text);
    // The tick counts only where the edition has the option. The result is kept in a member
    // because the reading windows ask for it later through SearchingBuddhawaj, when the box may be
    // ticked differently.
    buddhawaj_ = view_.BuddhawajTicked() && Model().HasBuddhawaj();
    Model().loose = view_.LooseTicked();
    Model().Search(text, buddhawaj_);
    return true;
}

// A history failure of the previous search is forgotten here, so that DisplayDidFinish does not
// show it for the new one.
void Presenter::SearchWillStart(SearchModel* model, const std::string&) {
    if (!IsCurrent(model)) return;
    historyProblem_.clear();
    ShowSearching();
}

namespace {
std::string FoundText(std::size_t count) {
    // The number is put in by plain replacement, so 12 gives "Found 12 pages"; a text without %d
    // is shown as it is.
    std::string found = Tr("Found %d pages");
    auto at = found.find("%d");
    if (at != std::string::npos) found.replace(at, 2, std::to_string(count));
    return found;
}
}  // namespace

void Presenter::SearchDidFinish(SearchModel* model, std::vector<pv::search::ResultRecord>& results,
                                const std::string& keywords) {
    // Only the model's latest search gets here (the workers drop a search that a newer one
    // replaced). It belongs to `model`, whichever edition is chosen now.
    model->SearchFinished();
    // The count has to be taken before the results are moved away on the next line.
    model->LoadHistory(model->HistoryKey(keywords), model->Code(), int(results.size()));
    model->results = std::move(results);
    // The results are already stored, so nothing is lost: SelectLanguage displays the first page
    // when this edition is chosen again.
    if (!IsCurrent(model)) return;
    if (!model->results.empty()) {
        ShowResults(1);
    } else {
        ShowNotFound(*model);
    }
    view_.SetStatusText(historyProblem_, 0);
    view_.SetStatusText(FoundText(model->results.size()), 1);
    // False when the search came from the history list itself (ReloadHistory), which then stays as
    // it is.
    if (refreshHistory_) RefreshHistoryList(current_, view_.SortingSelection() == 0, view_.FilterText());
}

void Presenter::ShowNotFound(SearchModel& model) {
    view_.SetPage("<html>" + PageBodyTag() + model.NotFoundMessage() + "<br></body></html>");
    view_.EnableSearchControls();
    view_.EnableHistoryControls();
    // No result pages: nothing to step to either way.
    view_.EnableBackward(false);
    view_.EnableForward(false);
}

// Each way out of the searching state has to enable these controls again: ShowNotFound,
// DisplayDidFinish, SearchDidFail, and SelectLanguage when it moves to an edition that is not
// searching.
void Presenter::ShowSearching() {
    view_.DisableSearchControls();
    view_.DisableHistoryControls();
    view_.SetPage("<html>" + PageBodyTag() + Tr("Searching data, please wait...") + "</body></html>");
    view_.SetStatusText(Tr("Searching data"), 0);
    view_.SetStatusText("", 1);
    view_.SetStatusText("", 2);
}

// Counts every model, since a search goes on after its edition is left, and the making of word
// lists too.
bool Presenter::Busy() const {
    for (const auto& [position, model] : models_)
        if (model->Workers().Running() > 0) return true;
    return offers_.Busy();
}

void Presenter::SearchDidFail(SearchModel* model, const std::string& message) {
    // Comes before the check for the current model: otherwise a failed search of an edition left
    // meanwhile would still be shown as running when the reader returns to it.
    model->SearchFinished();
    if (!IsCurrent(model)) return;
    // The message is escaped because it goes into HTML and may hold characters such as < or &.
    view_.SetPage("<html>" + PageBodyTag() + "<div align=\"center\"><h2>" +
                  pv::search::EscapeHtml(SEARCH_FAILED_PREFIX + pv::search::DescribeSearchFailure(message)) +
                  "</h2></div></body></html>");
    view_.SetStatusText(SEARCH_FAILED, 0);
    view_.EnableSearchControls();
    view_.EnableHistoryControls();
}

void Presenter::ShowResults(int current) { Model().Display(current); }

void Presenter::OpenResultLink(const std::string& link, int scrollPosition) {
    // Links of the start page are tried first; a link that neither parser knows is ignored. A
    // place opened from the start page passes index 0, as it is not a result.
    if (auto start = ParseStartLink(link)) {
        if (start->keywords) Search(*start->keywords);
        if (start->place)
            Read({.code = start->place->code, .volume = start->place->volume, .page = start->place->page}, 0);
        return;
    }
    auto parsed = pv::search::ParseResultLink(link);
    if (!parsed) return;
    using Kind = pv::search::ResultLink::Kind;
    switch (parsed->kind) {
    case Kind::Pagination:
        ShowResults(parsed->page);
        break;
    case Kind::Read:
        // Kept before the page opens, so that when the result page is drawn again DisplayDidFinish
        // scrolls back to where the reader was.
        SaveScrollPosition(scrollPosition);
        Read({.code = parsed->code, .volume = parsed->volume, .page = parsed->page, .highlight = true}, parsed->number);
        break;
    case Kind::Note:
        SaveScrollPosition(scrollPosition);
        TakeNote(parsed->code, parsed->volume, parsed->page, parsed->number);
        break;
    case Kind::Forms:
        // The same result page with the word report whole or short, where the reader was.
        Model().ShowAllForms(parsed->allForms);
        // Set directly and not through Display, so the progress bar and the status fields stay
        // untouched; the scroll must follow, as it applies to the new page.
        view_.SetPage(Model().MakeHtmlResults(Model().CurrentPagination()));
        view_.ScrollTo(scrollPosition);
        break;
    }
}

void Presenter::NextPagination() { Model().DisplayNext(); }
void Presenter::PreviousPagination() { Model().DisplayPrevious(); }

void Presenter::ModelScrollPosition(SearchModel* model, int position) {
    if (IsCurrent(model)) scrollPosition_ = position;
}

void Presenter::DisplayWillStart(SearchModel* model) {
    if (!IsCurrent(model)) return;
    view_.SetPage(BlankPage());
    view_.SetProgress(0);
    view_.SetStatusText(Tr("Displaying results"), 0);
}

void Presenter::DisplayDidProgress(SearchModel* model, int count) {
    // Multiplied before dividing, because integer division first would give 0 until the page is
    // full. Half of ITEMS_PER_PAGE gives 50; a page with fewer results ends below 100, and
    // DisplayDidFinish sets the bar back to 0.
    if (IsCurrent(model)) view_.SetProgress(count * 100 / ITEMS_PER_PAGE);
}

void Presenter::DisplayDidFinish(SearchModel* model, const std::string&, int current) {
    // A page that finished after the reader stepped on to another one is dropped, so it cannot
    // replace the page now wanted.
    if (!IsCurrent(model) || current != model->CurrentPagination()) return;
    view_.SetPage(model->MakeHtmlResults(current));
    view_.SetProgress(0);
    view_.SetStatusText(historyProblem_, 0);
    auto mark = model->GetMark(current);
    // The first number of the mark counts from 0 and the second is the end: a mark of 10 and 20
    // reads "11 - 20".
    view_.SetStatusText(
        Tr("Search results") + " " + std::to_string(mark.first + 1) + " - " + std::to_string(mark.second), 2);
    view_.EnableSearchControls();
    view_.EnableHistoryControls();
    // Pages count from 1: of three pages, page 1 steps only forward, page 2 both ways and page 3
    // only backward.
    view_.EnableBackward(current > 1);
    view_.EnableForward(current < model->GetPages());
    view_.ScrollTo(scrollPosition_);
}

void Presenter::HistoryDidFail(SearchModel* model) {
    if (!IsCurrent(model)) return;
    // Stays in the status bar until the next search starts; the details are in the error log.
    historyProblem_ = HISTORY_NOT_SAVED;
    view_.SetStatusText(historyProblem_, 0);
}

void Presenter::OpenBook(int volume, int page, std::optional<std::string> code) {
    // Index 0 tells Read that this is no result of the search.
    Read({.code = code ? *code : Code(), .volume = volume, .page = page, .section = 1, .showBookList = true}, 0);
}

// Goes to the host directly and not through Read, so the page opens without the keywords of the
// last search and is not counted among the results read.
bool Presenter::GoToReference(const std::string& typed) {
    try {
        // Made at the first reference and kept for the later ones; when making it throws, the
        // pointer stays empty and the next reference tries again.
        if (!citations_) citations_ = std::make_unique<pv::cite::Citations>(Cat().resourcesDir);
        auto found = citations_->GoTo(typed, Code());
        if (!found.location) {
            const std::string told = GO_TO_FAILED + ReferenceProblemText(found);
            view_.SetStatusText(told, 0);
            // In the results area too, where the words typed were echoed.
            view_.SetPage("<html>" + PageBodyTag() + "<div align=\"center\"><h3>" + pv::search::EscapeHtml(told) +
                          "</h3></div></body></html>");
            // The count of the previous search does not belong to a failed jump.
            view_.SetStatusText("", 1);
            view_.SetStatusText("", 2);
            return false;
        }
        const auto& at = *found.location;
        // Removes the message of an earlier reference that failed.
        view_.SetStatusText("", 0);
        return host_.ReadPage({.code = at.edition,
                               .volume = at.volume,
                               .page = at.page,
                               .showBookList = true,
                               .newWindow = openNewWindow_});
    } catch (const std::exception&) {
        ReportCurrentException();
        return false;
    }
}

// The window choice and the keywords are filled in here for every caller, replacing what the
// request held.
void Presenter::Read(read::ReadRequest page, int idx) {
    page.newWindow = openNewWindow_;
    page.keywords = CurrentKeywords();
    // A result counts as read only when a reading window really shows its page.
    if (host_.ReadPage(page)) Model().Read(page.code, page.volume, page.page, idx);
}

void Presenter::SetOpenNewWindow(bool flag) {
    openNewWindow_ = flag;
    try {
        SaveOpenNewWindow(host_.UserPaths().configDir, flag);
    } catch (const std::exception&) {
        ReportCurrentException();  // the choice still holds for this run
    }
}

// Makes the edition at the position current and rebuilds the controls, history list, box and page
// from its model. The model is made first, so a position without one throws before current_
// changes. The view's own language selection is left to the caller.
void Presenter::SelectLanguage(int position) {
    SearchModel& model = ModelAt(position);
    current_ = position;
    offers_.Close();
    if (started_) offers_.Prepare(model.Code());
    view_.EnableVolumesRadio(model.HasVolumeSelection());
    view_.SetVolumesRadio(model.mode == MODE_CUSTOM ? 1 : 0);
    view_.EnableBuddhawaj(model.HasBuddhawaj());
    const Edition* edition = FindEdition(model.Code());
    view_.EnableLoose(edition && edition->paliText);
    view_.ShowRomanLetters(edition && edition->romanScript);
    RefreshHistoryList(position, view_.SortingSelection() == 0, view_.FilterText());
    // What stood in the box gives way to the last keywords of this edition, or to nothing when it
    // was not searched yet.
    view_.SetSearchText(model.Keywords());
    if (model.Searching()) {  // its search goes on: say so, as when it started
        ShowSearching();
        return;
    }
    view_.SetPage(PageWithoutResults());
    // Controls and status left by a search of another edition give way to this one's.
    view_.EnableSearchControls();
    view_.EnableHistoryControls();
    view_.SetStatusText("", 0);
    view_.SetStatusText(model.results.empty() ? "" : FoundText(model.results.size()), 1);
    view_.SetStatusText("", 2);
    view_.EnableBackward(model.CurrentPagination() > 1);
    // CurrentPagination is 0 while no page has been displayed, and then both steps stay off.
    view_.EnableForward(model.CurrentPagination() > 0 && model.CurrentPagination() < model.GetPages());
    if (model.CurrentPagination() == 0 && !model.results.empty()) {
        // A search that finished while another edition was chosen: its first page.
        model.Display(1);
    } else {
        model.ReloadDisplay();
    }
}

void Presenter::SelectVolumes(int index) {
    SearchModel& model = Model();
    if (index == 0) {
        model.mode = MODE_ALL;
        return;
    }
    // With no choice made yet, the dialog opens with all volumes ticked.
    std::vector<int> ticked = model.selectedVolumes.empty() ? model.volumes : model.selectedVolumes;
    std::vector<int> boundaries = {model.GetSectionBoundary(0), model.GetSectionBoundary(1),
                                   model.GetSectionBoundary(2)};
    // The answer belongs to the edition the dialog was opened for, so the model is captured and
    // not looked up through current_ when the answer comes.
    SearchModel* target = &model;
    view_.ShowVolumesDialog(model.GetBookNames(), boundaries, ticked,
                            [this, target](bool ok, std::vector<int> volumes) {
                                if (ok) {
                                    target->selectedVolumes = std::move(volumes);
                                    target->mode = MODE_CUSTOM;
                                } else {
                                    // Without OK the search goes back to all volumes;
                                    // selectedVolumes is not cleared, so the dialog opens with the
                                    // same ticks next time.
                                    view_.SetVolumesRadio(0);
                                    target->mode = MODE_ALL;
                                }
                            });
}

void Presenter::InputSpecialCharacter(char32_t character) { view_.InsertSearchText(Utf8(character)); }

void Presenter::ShowInputText(const std::string& text) {
    // An emptied box brings back the start page, or a blank page when the edition has results or
    // is searching.
    if (text.empty()) {
        view_.SetPage(PageWithoutResults());
        return;
    }
    // In the page's theme, as the other pages: a bare page is white on a dark theme.
    view_.SetPage("<html>" + PageBodyTag() + "<div align=\"center\"><h1>" + Tr("Search") + ": " +
                  pv::search::EscapeHtml(text) + "</h1></div></body></html>");
}

void Presenter::Typed() {
    ShowInputText(view_.SearchText());
    offers_.Typed(Code());
}

void Presenter::BringToFront() { view_.BringToFront(); }

// The main window hears of the close from the reading window itself; here the search history of
// the edition keeps what was read.
void Presenter::OnReadWindowClose(const std::string& code, const ReadWindowRole*) { SaveHistory(code); }

void Presenter::OnReadWindowOpenPage(int volume, int page, const std::string& code) {
    Model().Skim(volume, page, code);
}

void Presenter::RefreshHistoryList(int index, bool alphabetSort, const std::string& text) {
    // The selected line is selected again when it is still listed.
    int selected = view_.SelectedHistoryLine();
    std::string remembered;
    if (selected >= 0 && selected < int(historyLines_.size())) remembered = historyLines_[std::size_t(selected)];
    auto items = SearchModel::GetHistoryListItems(host_.UserPaths().historyDb, index, alphabetSort, text);
    view_.SetHistoryListItems(items);
    historyLines_ = items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!remembered.empty() && items[i] == remembered) view_.SelectHistoryLine(int(i));
}

void Presenter::ReloadHistory(int position) {
    // Asked with the same edition, order and filter as the list on screen, so that a line's
    // position is also the row's index.
    auto rows = SearchModel::GetHistories(host_.UserPaths().historyDb, current_, view_.SortingSelection() == 0,
                                          view_.FilterText());
    // The history may have changed since the list was drawn, so the position may lie beyond its
    // end.
    if (position < 0 || position >= int(rows.size())) return;
    // The row's search again, with the options it was made with.
    auto parts = pv::search::SplitHistoryKey(rows[std::size_t(position)].keywords);
    SearchModel& model = Model();
    if (!parts.options.volumes.empty() && model.HasVolumeSelection()) {
        model.selectedVolumes = parts.options.volumes;
        model.mode = MODE_CUSTOM;
        view_.SetVolumesRadio(1);
    } else {
        model.mode = MODE_ALL;
        view_.SetVolumesRadio(0);
    }
    // The boxes are set before Search is called, because Search reads the options from them; one
    // that is disabled for this edition is left alone.
    if (view_.BuddhawajEnabled()) view_.SetBuddhawaj(parts.options.buddhawaj);
    if (view_.LooseEnabled()) view_.SetLoose(parts.options.loose);
    Search(parts.keywords, std::nullopt, false);
}

void Presenter::SortHistoryList(int selection) { RefreshHistoryList(current_, selection == 0, view_.FilterText()); }

void Presenter::FilterHistoryList(const std::string& text) {
    RefreshHistoryList(current_, view_.SortingSelection() == 0, text);
}

void Presenter::DeleteSelectedHistoryItem() {
    int line = view_.SelectedHistoryLine();
    if (line < 0) return;
    // The list holds only texts, so the row is read again in the same order to get the id that the
    // deletion needs.
    auto rows = SearchModel::GetHistories(host_.UserPaths().historyDb, current_, view_.SortingSelection() == 0,
                                          view_.FilterText());
    if (line < int(rows.size())) {
        try {
            pv::search::HistoryStore(host_.UserPaths().historyDb.string()).Delete(rows[std::size_t(line)].id);
        } catch (const std::exception&) {
            ReportCurrentException();
            view_.SetStatusText(HISTORY_NOT_SAVED, 0);
        }
    }
    // Read again after a failure too, so that the list shows what the history really holds.
    RefreshHistoryList(current_, view_.SortingSelection() == 0, view_.FilterText());
}

void Presenter::ShowFontDialog() {
    // Without a saved font the dialog starts from the default one.
    FontSpec current = LoadFontSpec(host_.UserPaths().searchFont).value_or(FontSpec{});
    auto chosen = view_.ChooseFont(current);
    if (!chosen) return;
    SaveFontSpec(*chosen, host_.UserPaths().searchFont);
    view_.ApplySearchFont(*chosen);
    Model().ReloadDisplay();
}

void Presenter::SelectTheme(int index) {
    // Saved before anything is drawn, because ThemeOf reads the theme back from the configuration
    // folder, and PageBodyTag does so for each page.
    SaveTheme(host_.UserPaths().configDir, index, SEARCH);
    const ThemeColours theme = ThemeOf(host_.UserPaths().configDir, SEARCH);
    // Models get their theme only when they are made, so those of the other editions have to be
    // told too or they would come back in the old colours.
    for (auto& [position, model] : models_) model->SetTheme(theme);
    view_.ApplyTheme();
    view_.EnableBuddhawaj(Model().HasBuddhawaj());  // the theme's colours replace its grey
    view_.EnableLoose(EditionOf(Model().Code()).paliText);
    view_.SetPage(PageWithoutResults());
    Model().ReloadDisplay();
}

// Bookmarks ----------------------------------------------------------------------------------

void Presenter::ShowBookmarkPopup(int x, int y) { view_.ShowBookmarkPopup(x, y); }

// The edition's code is copied into the callback, so a picked bookmark opens in the edition the
// menu was made for.
void Presenter::LoadBookmarks(wxMenu* menu) {
    std::string code = Code();
    dialogs::BookmarkManager(BookmarksOf(host_.UserPaths(), code)).MakeMenu(menu, [this, code](const BookmarkRow& row) {
        OpenBookmark(code, row);
    });
}

void Presenter::OpenBookmark(const std::string& code, const BookmarkRow& row) {
    // A folder has no page to open.
    if (!row.IsFolder()) OpenBook(row.volume, row.page, code);
}

// The user data directory ---------------------------------------------------------------------

void Presenter::UpdateUserDatabases() {
    // Runs during the start: a failed upgrade is reported and the window opens all the same.
    try {
        UpdateDatabases(host_.UserPaths());
    } catch (...) {
        ReportCurrentException();
    }
}

}  // namespace pv::ui::search
