/*
 * Drives one reading window: it opens pages in the main panel and in the compare panels, and
 * answers the key commands, searches, jumps, citations and copies made there. An open goes through
 * OpenBook (main panel) or OpenAnotherBook (compare panel), which check the page range, store the
 * panel's position and call ShowPage; that assembles the page, hands its parts to the view and
 * ends with the styles and the marks. The position has to be stored first, because the navigation
 * buttons are set from it. Places are carried between editions through a pivot numbering: one
 * model converts its page and item to the pivot, the other converts back. Commands without a panel
 * of their own act on the focused panel, which follows context_.lastFocus, where no value stands
 * for the main panel.
 */
#include "ui/read/presenter.h"
#include "ui/widgets/reference_problem.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include <wx/window.h>

#include "core/annotations/notes.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/editions.h"
#include "core/errors/uncaught.h"
#include "core/read/commentary_links.h"
#include "core/read/page_assembly.h"
#include "core/read/page_export.h"
#include "core/read/page_markup.h"
#include "core/read/translation_pages.h"
#include "core/updates/http.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/bookmarks.h"
#include "core/utils/file_io.h"
#include "core/utils/pali_script.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"

namespace pv::ui::read {

namespace {

// The first and last volumes that have pages ({0, 0}: none, the database is not ready).
std::pair<int, int> VolumesOf(pv::read::Model& model) {
    // The scan runs through to 120 and does not stop at a volume without pages: with pages in
    // volumes 1, 2 and 5 the result is {1, 5}. A first of 0 means that none has been found yet, so
    // it is set once, while second moves on with each find.
    std::pair<int, int> volumes{0, 0};
    for (int volume = 1; volume <= 120; ++volume)
        if (model.GetTotalPages(volume) > 0) {
            if (volumes.first == 0) volumes.first = volume;
            volumes.second = volume;
        }
    return volumes;
}

}  // namespace

// The initialisers after code_ read the member, because the parameter has been moved from by then.
// The callbacks set in the body capture `this`, so they are valid only as long as the presenter
// lives at this address.
Presenter::Presenter(std::unique_ptr<pv::read::Model> model, ReadViewRole& view, std::string code,
                     const UserDataPaths& user)
    : view_(view),
      code_(std::move(code)),
      user_(user),
      panels_(code_, std::move(model)),
      context_(view_, panels_, user_, code_) {
    // A panel id with a code is a compare panel; one without is the main panel, where the book
    // list selection has to move along with the page.
    context_.openPage = [this](const PanelId& panel, int volume, int page) {
        if (panel.code)
            OpenAnotherBook(*panel.code, panel.index, volume, page);
        else
            OpenBook(volume, page, {.selectInBookList = true});
    };
    context_.closeDicts = [this] { dicts_.CloseAll(); };
    context_.restyle = [this](const PanelId& panel) { Restyle(panel); };
}

Presenter::~Presenter() = default;

// The result has the type of the step itself, so a void step can leave early with `return
// ShowCompareState();` and a bool step with `return false;`.
template <typename F>
auto Presenter::Guarded(F&& step) const -> decltype(step()) {
    return context_.Guarded(std::forward<F>(step));
}

PanelId Presenter::PanelOf(const std::optional<std::string>& code, int index) { return PanelId{code, index}; }

std::optional<std::pair<int, int>> Presenter::PositionOf(const PanelId& panel) const {
    return context_.PositionOf(panel);
}

pv::read::Model& Presenter::ModelOf(const PanelId& panel) { return context_.ModelOf(panel); }

std::optional<std::pair<int, int>> Presenter::ComparePosition(const std::string& code, int index) const {
    return PositionOf(PanelOf(code, index));
}

// 0 stands for a focused panel without a position.
int Presenter::FocusVolume() const {
    auto position = PositionOf(FocusedPanel());
    return position ? position->first : 0;
}

int Presenter::FocusPage() const {
    auto position = PositionOf(FocusedPanel());
    return position ? position->second : 0;
}

// Returns true only when a page was shown. A page below the volume's first is raised to it, one
// above the last is refused: with pages 1 to 400, page 0 opens 1 and page 401 leaves the panel as
// it was. The find state is reset in either case.
bool Presenter::OpenBook(int volume, int page, const OpenPageOptions& options) {
    return Guarded([&] {
        find_.Reset();
        const PanelId main;
        PanelState& state = panels_.Main();
        pv::read::Model& model = state.Model();
        int first = model.GetFirstPageNumber(volume);
        if (page < first) page = first;
        int last = model.GetTotalPages(volume);
        // The refusal with a status message needs a position to stay on. A window that has not
        // opened anything yet falls through to the not-ready text instead, as does a volume inside
        // the edition's range.
        if (last == 0) {
            // A volume beyond the edition's (a typed 99v): say which it has, and stay on the page.
            // A volume within them that has no pages is a database not yet complete.
            if (auto volumes = VolumesOf(model);
                volumes.second > 0 && state.position && (volume < volumes.first || volume > volumes.second)) {
                view_.SetStatusText(VOLUME_PREFIX + ArabicToThai(volume) + VOLUME_NOT_IN_EDITION +
                                        ArabicToThai(volumes.first) + RANGE_TO + ArabicToThai(volumes.second),
                                    0);
                return false;
            }
            // The place asked for becomes the panel's position although it has no page to show.
            state.position = std::make_pair(volume, page);
            view_.SetText(main, NOT_READY_TEXT, options.focus);
            view_.SetJumpFields(std::nullopt, std::nullopt);
            return false;
        }
        // This check stands before the position is changed, so a refused page leaves the old
        // position and the old text together.
        if (page > last) return false;
        // ToggleNavigationButtons reads the page from this position and not from an argument, so
        // the new place must be stored before the call below.
        state.position = std::make_pair(volume, page);
        // The panel that takes the keyboard focus is the one the window's commands act on, also
        // where the toolkit reports no focus change (a window that is not active).
        if (options.focus) context_.lastFocus.reset();
        // Page 0 gets this far only in a volume whose first page number is not above 0. It has no
        // comparison, no number in the page field and no citation.
        view_.EnableCompare(page != 0);
        ToggleNavigationButtons(volume, main);
        ShowPage(main, volume, page, options.section, options.focus, keywords_);
        auto items = model.GetItems(volume, page);
        view_.SetJumpFields(page == 0 ? std::nullopt : std::optional<int>(page),
                            items.empty() ? std::nullopt : std::optional<int>(items.front()));
        // Kept in a member so that HandleTextSelection can put the citations back in the status
        // bar once the selected word is gone.
        pageCitations_ = page == 0 ? std::string() : CitationLine(volume, page);
        view_.SetStatusText(pageCitations_, 0);
        if (keywords_ && !keywords_->empty())
            view_.SetStatusText(KEYWORDS_ARE + *keywords_ + "\"", 1);
        else
            view_.SetStatusText("", 1);
        // The position, the text and the status bar are up to date before the delegate hears of
        // the page.
        if (delegate_) delegate_->OnReadWindowOpenPage(volume, page, code_);
        FollowCommentaries(volume, page);
        if (options.selectInBookList) {
            // HandleBookSelection returns at once while stopOpen_ is set. Without it, a selection
            // event caused by the next line could open the volume's first page over the page just
            // shown. The flag goes back to closed_, not to false, so that a closed window stays
            // blocked.
            stopOpen_ = true;
            view_.SetBookListSelection(volume);
            stopOpen_ = closed_;
        }
        // Without a value the book list is left as it is; true shows it and false hides it.
        if (options.showBookList) {
            if (*options.showBookList)
                view_.ShowBookList();
            else
                view_.HideBookList();
        }
        return true;
    });
}

// Steps 9 to 16 of opening a page, on a panel, with the panel's model.
pv::read::AssembledPage Presenter::AssembleShown(const PanelId& panel, const pv::read::PageRequest& request,
                                                 pv::annotations::MarkSteps* storedMarks) {
    // Assembles a page and, if the panel shows the other script, turns it into that script. The
    // map between the two forms is left in the panel's state, and is empty when the page is shown
    // as stored.
    pv::read::Model& model = ModelOf(panel);
    auto shown = pv::read::AssemblePage(model, EditionOf(panel), request, user_);
    // Copied before the page is put into the other script, so the caller receives the marks as
    // they were assembled from the stored page.
    if (storedMarks) *storedMarks = shown.marks;
    PanelState* state = panels_.Find(panel);
    if (!state) return shown;
    // Cleared first, so that a map made for the previous page cannot outlive it when this one is
    // shown without conversion.
    state->shownMap.reset();
    if (auto script = context_.ShownScript(panel))
        state->shownMap = pv::read::ShowPageInScript(shown, pv::read::OtherScript(*script), *script);
    return shown;
}

// Puts a page that the callers have already range-checked on a panel. The text must be set before
// Restyle and the marks, since both work on character ranges of the new text. With keepMarks the
// marks held for the panel are drawn again; otherwise those stored for the page replace them.
void Presenter::ShowPage(const PanelId& panel, int volume, int page, std::optional<int> section, bool focus,
                         const std::optional<std::string>& keywords, bool keepMarks) {
    pv::read::Model& model = ModelOf(panel);
    // Must come before LoadNote below, which would put the new page's note in place of what the
    // user has typed for the old one.
    notes_.KeepUnsavedNote(panel);
    const pv::read::PageRequest request{.volume = volume,
                                        .page = page,
                                        .section = section,
                                        .keywords = keywords,
                                        .bodyPointSize = view_.BodyFontSize(panel),
                                        .buddhawajOnly = delegate_ && delegate_->SearchingBuddhawaj(),
                                        .loose = delegate_ && delegate_->SearchingLoosely()};
    // Remembered with the panel so that ToggleScript can show the same page with the same
    // keywords.
    if (PanelState* state = panels_.Find(panel)) state->keywords = keywords;
    pv::annotations::MarkSteps storedMarks;
    const auto shown = AssembleShown(panel, request, &storedMarks);
    if (!shown.noteFile.empty()) view_.LoadNote(panel, shown.noteFile.string());
    // The title line names the page's sutta. A translation this data set lacks: the reader is
    // told what the page holds instead. Both go with the title, which the small screen shows too.
    std::string title = shown.unit.empty() ? shown.title : shown.title + " — " + shown.unit;
    view_.SetTitles(panel, shown.standIn ? title + "  " + STAND_IN_TITLE : title, shown.subtitle);
    view_.SetPageNumber(panel, shown.pageNumber);
    // The tab belongs to the window as a whole, so its tip follows the main panel alone. An
    // edition without a display name is given by its code, and page 0 is left out of the tip.
    if (!panel.code) {
        const Edition* edition = FindEdition(model.Code());
        std::string tip = std::string(edition && edition->displayName ? edition->displayName : model.Code().c_str()) +
                          VOLUME_SPACED + ArabicToThai(volume);
        if (page > 0) tip += PAGE_SPACED + ArabicToThai(page);
        view_.SetTabToolTip(tip);
    }
    view_.SetItemNumber(panel, shown.items);
    view_.UpdateSlider(panel, page, shown.firstPage, shown.totalPages);
    view_.SetText(panel, shown.content, focus);
    // These are kept so that Restyle can style the text again later without assembling the page
    // anew.
    if (PanelState* state = panels_.Find(panel)) {
        state->formatter = shown.formatter;
        state->hits = shown.hits;
        state->itemMarks = shown.itemMarks;
    }
    Restyle(panel);
    // Marks come after the styles, so that the formatting of the page is not laid over them.
    if (keepMarks)
        marks_.Replay(panel);
    else
        marks_.TakePage(panel, volume, page, std::move(storedMarks));
}

// Styles the text already in the panel, from what ShowPage stored. The formatter comes first and
// the keyword hits and item marks after it, so that they lie on top. The theme is read on each
// call, so a changed theme takes effect here.
void Presenter::Restyle(const PanelId& panel) {
    const PanelState* state = panels_.Find(panel);
    if (!state) return;
    view_.FormatText(panel, state->formatter);
    const ThemeColours theme = ThemeOf(user_.configDir, READ);
    // A hit is kept as start and length but styled as a range: start 10 and length 4 give 10 to
    // 14.
    for (const auto& hit : state->hits)
        view_.StyleKeyword(panel, hit.start, hit.start + hit.length, theme.hit, hit.pointSize);
    for (const auto& [start, end] : state->itemMarks) view_.StyleItemMark(panel, start, end, theme.footer);
}

// The main window's read-and-compare: a compare panel beside the page, the book list hidden as
// when the user chooses an edition to compare with.
int Presenter::AddReadPanel(const std::string& code) { return NewComparePanel(code); }

// Unlike OpenBook, this refuses a page below the first as well as one above the last, and keeps
// the position the panel had. A volume without pages has a total of 0, so page 1 is refused there
// too.
bool Presenter::OpenAnotherBook(const std::string& code, int index, int volume, int page,
                                const ComparePageOptions& options) {
    return Guarded([&] {
        find_.Reset();
        const PanelId panel{code, index};
        PanelState& state = panels_.Compare(code, index);
        pv::read::Model& model = state.Model();
        if (page > model.GetTotalPages(volume) || page < model.GetFirstPageNumber(volume)) return false;
        state.position = std::make_pair(volume, page);
        // The panel becomes the target of the window's commands only if it is to take the focus.
        // Panels that merely follow the main page are opened with focus false.
        if (options.focus) context_.lastFocus = panel;
        ToggleNavigationButtons(volume, panel);
        ShowPage(panel, volume, page, std::nullopt, options.focus, options.keywords);
        return true;
    });
}

void Presenter::BringToFront() { view_.BringToFront(); }

// The page comes from the panel's stored position; the argument gives only the volume whose limits
// apply. With pages 1 to 400, page 1 turns Backward off and page 400 turns Forward off.
void Presenter::ToggleNavigationButtons(int volume, const PanelId& panel) {
    auto position = PositionOf(panel);
    if (!position) return;
    pv::read::Model& model = ModelOf(panel);
    int page = position->second;
    view_.EnableBackward(page > model.GetFirstPageNumber(volume));
    view_.EnableForward(page < model.GetTotalPages(volume));
}

// The limits are left to the open methods. One step before the first page, OpenBook raises the
// page and shows the first again, while OpenAnotherBook refuses; a step past the last page is
// refused by both.
void Presenter::Step(int delta, const PanelId& panel) {
    Guarded([&] {
        if (panel.IsMain()) {
            int volume = CurrentVolume(), page = CurrentPage() + delta;
            // The section belongs to the page stepped to, so it is looked up for the new page and
            // not carried over.
            OpenBook(volume, page, {.section = Model().GetSection(volume, page), .focus = false});
            return;
        }
        auto position = PositionOf(panel);
        if (!position) return;
        OpenAnotherBook(*panel.code, panel.index, position->first, position->second + delta, {.focus = false});
    });
}

void Presenter::Forward() { Step(+1, FocusedPanel()); }
void Presenter::Backward() { Step(-1, FocusedPanel()); }

// keys_ turns key presses into commands and holds what was typed in Result(). The panel typed into
// is given by the code and index; commands that work on the focused panel instead need
// context_.lastFocus set before they run.
void Presenter::ProcessKeyCommand(const pv::read::KeyPress& key, const std::optional<std::string>& code, int index) {
    const PanelId panel{code, index};
    int command = keys_.Handle(key);
    // A lambda, so that the typed text is parsed only by the commands that take a number. Text
    // that is no whole number gives no value, and the command then does nothing.
    auto number = [this] { return pv::read::ParseWholeNumber(keys_.Result()); };
    switch (command) {
    case pv::read::CMD_FIND:
        Find(code, index);
        break;
    case pv::read::CMD_FORWARD:
        Step(+1, panel);
        break;
    case pv::read::CMD_BACKWARD:
        Step(-1, panel);
        break;
    case pv::read::CMD_JUMP_TO_PAGE:
        if (auto page = number()) JumpToPage(*page, code, index);
        break;
    case pv::read::CMD_JUMP_TO_ITEM:
        // Passed on as text, because JumpToItem also accepts an item with a sub-number and, in the
        // main panel, a reference.
        if (!keys_.Result().empty()) JumpToItem(keys_.Result(), code, index);
        break;
    case pv::read::CMD_JUMP_TO_VOLUME:
        if (auto volume = number()) {
            if (code)
                OpenAnotherBook(*code, index, *volume, 1);
            else
                OpenBook(*volume, 1, {.selectInBookList = true});
        }
        break;
    case pv::read::CMD_ZOOM_IN:
        IncreaseFontSize();
        break;
    case pv::read::CMD_ZOOM_OUT:
        DecreaseFontSize();
        break;
    case pv::read::CMD_COPY_REFERENCE:
        CopyReference();
        break;
    case pv::read::CMD_SAVE:
        export_.ShowSaveDialog();
        break;
    case pv::read::CMD_PRINT:
        export_.ShowPrintDialog();
        break;
    case pv::read::CMD_TOGGLE_SCRIPT:
        // The panel typed into is the one whose script changes.
        context_.lastFocus = code ? std::optional<PanelId>(panel) : std::nullopt;
        ToggleScript();
        break;
    case pv::read::CMD_COMMENTARY:
        // OpenCommentary takes its paragraph from the focused panel, so the panel typed into is
        // made that one first.
        context_.lastFocus = code ? std::optional<PanelId>(panel) : std::nullopt;
        OpenCommentary(1);
        break;
    case pv::read::CMD_TRANSLATION:
        // No change of focus is needed here: OpenTranslation works from the main panel's place.
        OpenTranslation();
        break;
    case pv::read::CMD_SUB_COMMENTARY:
        context_.lastFocus = code ? std::optional<PanelId>(panel) : std::nullopt;
        OpenCommentary(2);
        break;
    default:
        break;
    }
}

// The dialog starts with the text and direction held by find_, so that an earlier search can be
// repeated or edited.
void Presenter::Find(const std::optional<std::string>& code, int index) {
    view_.ShowFindDialog(PanelId{code, index}, ToUtf8(find_.Text()), find_.Direction());
}

// Searches the page text given in `content` and selects the match. Everything is counted in code
// points: both strings are converted to UTF-32 before find_ compares them, so the positions are
// characters and not bytes.
void Presenter::DoFind(const std::optional<std::string>& code, int index, const std::string& text,
                       const std::string& content, int direction) {
    std::u32string needle = ToU32(text);
    // On a Pali page a word typed in the other script is looked for as the page shows it.
    if (auto stored = pv::read::PaliScriptOf(EditionOf(PanelOf(code, index)))) {
        // ShownScript has no value when the page is shown as stored, and then the stored script is
        // the one on the screen.
        const auto shown = ShownScript(code, index).value_or(*stored);
        // Text without any Thai script counts as Roman here, digits and signs included, which is
        // why the word test below is needed.
        const auto typed = HasThaiScript(text) ? pv::read::Script::Thai : pv::read::Script::Roman;
        // Only a word: digits and signs are found as they are typed.
        auto romanLetter = [](char32_t c) { return (c < 0x80 && std::isalpha(int(c))) || (c >= 0xC0 && c < 0x2000); };
        // The Roman test takes ASCII letters and the range from 0xC0 up to 0x2000, which holds
        // accented letters such as ā (0x101) and ṃ (0x1E43). So \"12\" typed on a page in Thai
        // script is not a word and is searched for unchanged.
        const bool word = typed == pv::read::Script::Thai || std::any_of(needle.begin(), needle.end(), romanLetter);
        if (typed != shown && word) needle = ToU32(pv::read::InScript(text, typed, shown));
    }
    auto [at, foundBefore] = find_.Handle(needle, ToU32(content), direction);
    if (at >= 0) {
        // The end is taken from the converted needle, since a word can have a different length in
        // the other script.
        view_.SetSelection(PanelId{code, index}, at, at + int(needle.size()));
        return;
    }
    // Two different endings: matches were found and there are no more, or there was none at all.
    // The reset after the message lets the next search start afresh.
    view_.ShowInfo(foundBefore ? FIND_REACHED_END : FIND_NOT_FOUND, FIND_IN_PAGE_TITLE);
    find_.Reset();
}

void Presenter::FindNext(const std::optional<std::string>& code, int index, const std::string& content, int direction) {
    // With no earlier search there is nothing to repeat, so the dialog opens instead.
    if (find_.Text().empty()) return Find(code, index);
    DoFind(code, index, ToUtf8(find_.Text()), content, direction);
}

// The reading font is kept for the edition of the focused panel, the book list font for the
// window's own edition, each in its own file.
void Presenter::ShowFontDialog(FontTarget target) {
    auto panel = FocusedPanel();
    const auto& file = target == FontTarget::Read ? user_.readFont : user_.bookFont;
    std::string edition = target == FontTarget::Read ? EditionOf(panel) : code_;
    FontSpec current = LoadFontSpec(file, edition).value_or(view_.PanelFont(panel));
    auto chosen = view_.ChooseFont(current);
    // A cancelled dialog, a size below 1 and a font without a face name all leave the stored font
    // as it is.
    if (!chosen || chosen->pointSize < 1 || chosen->face.empty()) return;
    // The store keeps 4 to 200 points; a size beyond them would read back as the default.
    chosen->pointSize = std::clamp(chosen->pointSize, MIN_FONT_POINT_SIZE, MAX_FONT_POINT_SIZE);
    SaveFontSpec(*chosen, file, edition);
    if (target == FontTarget::Read)
        view_.SetContentFont(panel, *chosen);
    else
        view_.SetBookListFont(*chosen);
}

// Changes the size for the focused panel's edition, then styles the main panel again whichever
// panel had the focus. With a limit of 200, a step of +1 from 200 returns before anything is
// saved.
void Presenter::StepFontSize(int delta) {
    Guarded([&] {
        auto panel = FocusedPanel();
        std::string edition = EditionOf(panel);
        FontSpec font = LoadFontSpec(user_.readFont, edition).value_or(view_.PanelFont(panel));
        // A step beyond the sizes the store keeps (4 to 200 points) is not applied.
        if (font.pointSize + delta < MIN_FONT_POINT_SIZE || font.pointSize + delta > MAX_FONT_POINT_SIZE) return;
        font.pointSize += delta;
        SaveFontSpec(font, user_.readFont, edition);
        view_.SetContentFont(panel, font);
        // The main panel's page is formatted and highlighted again at the new size.
        const PanelId main;
        auto [volume, page] = MainPlace();
        // No page has been opened yet, so there is nothing to style.
        if (volume == 0 && page == 0) return;
        // Assembled after SetContentFont, so that BodyFontSize gives the new size to the formatter
        // and the hits. The text is not set again below, only its styles.
        const auto shown = AssembleShown(main, {.volume = volume,
                                                .page = page,
                                                .section = std::nullopt,
                                                .keywords = keywords_,
                                                .bodyPointSize = view_.BodyFontSize(main),
                                                .buddhawajOnly = delegate_ && delegate_->SearchingBuddhawaj(),
                                                .loose = delegate_ && delegate_->SearchingLoosely()});
        view_.FormatText(main, shown.formatter);
        const ThemeColours theme = ThemeOf(user_.configDir, READ);
        for (const auto& hit : shown.hits)
            view_.StyleKeyword(main, hit.start, hit.start + hit.length, theme.hit, hit.pointSize);
        for (const auto& [start, end] : shown.itemMarks) view_.StyleItemMark(main, start, end, theme.footer);
        marks_.Replay(main);  // the marks made on the page, saved or not
    });
}

// A selection comes in three forms: a tree node for a whole volume, a tree node for a place within
// one, or a row of a plain list. It is ignored while stopOpen_ is set, that is, while OpenBook
// moves the selection itself and after the window has closed.
void Presenter::HandleBookSelection(const BookSelection& selection) {
    if (stopOpen_) return;
    Guarded([&] {
        if (selection.isTreeNode && selection.wholeVolume) {
            OpenBook(selection.volume, Model().GetFirstPageNumber(selection.volume));
        } else if (selection.isTreeNode) {
            // A node without a section of its own gets the section its page lies in.
            int section = selection.section ? *selection.section : Model().GetSection(selection.volume, selection.page);
            OpenBook(selection.volume, selection.page, {.section = section});
        } else {
            // Rows count from 0 and volumes from 1: row 0 is volume 1.
            int volume = selection.position + 1;
            OpenBook(volume, Model().GetFirstPageNumber(volume));
        }
    });
}

// An empty selection brings the page's citations back to the status bar. The dictionaries are told
// in both cases, and get the same first line as the status bar.
void Presenter::HandleTextSelection(const std::string& text, const std::optional<std::string>&, int) {
    std::string selected = dict::FirstLine(text);
    view_.SetStatusText(selected.empty() ? pageCitations_ : SELECTED_WORD_IS + selected + "\"", 0);
    dicts_.Follow(selected);
}

// Tries the readings in a fixed order: nothing typed, a volume, a page, a reference. Nothing typed
// gives page 0, which JumpToPage turns into the volume's first page. Text that fits none of them
// does nothing.
void Presenter::JumpToTypedPage(const std::string& text) {
    std::string typed = Trim(text);
    if (typed.empty()) return JumpToPage(0);
    // A volume: digits, then v (or อ, the same key on a Thai layout).
    for (const std::string& v : {std::string("v"), std::string("V"), std::string(THAI_LAYOUT_V)}) {
        // The ending is compared by its length in bytes, because the Thai letter takes several in
        // UTF-8. The text must be longer than the ending, so \"v\" alone is no volume, while
        // \"12v\" opens volume 12 at page 1.
        if (typed.size() > v.size() && typed.compare(typed.size() - v.size(), v.size(), v) == 0) {
            if (auto volume = pv::read::ParseWholeNumber(typed.substr(0, typed.size() - v.size())))
                Guarded([&] { OpenBook(*volume, 1, {.selectInBookList = true, .focus = false}); });
            return;
        }
    }
    if (auto page = pv::read::ParseWholeNumber(typed))
        JumpToPage(*page);
    else if (pv::cite::LooksLikeReference(typed))
        GoToReference(typed);
}

// The main panel answers a page out of range with the volume's first page; a compare panel stays
// where it is, because OpenAnotherBook refuses. With pages 1 to 400, page 999 gives page 1 in the
// one and no change in the other.
void Presenter::JumpToPage(int page, const std::optional<std::string>& code, int index) {
    Guarded([&] {
        if (!code) {
            int volume = CurrentVolume();
            int last = Model().GetTotalPages(volume);
            if (page < 1 || page > last) page = Model().GetFirstPageNumber(volume);
            OpenBook(volume, page, {.section = Model().GetSection(volume, page), .focus = false});
            return;
        }
        auto position = PositionOf(PanelOf(code, index));
        if (position) OpenAnotherBook(*code, index, position->first, page, {.focus = false});
    });
}

// Finds an item within the volume the panel is showing. Text that is not an item is tried as a
// reference, but only in the main panel, since GoToReference moves the main panel or opens a new
// one.
void Presenter::JumpToItem(const std::string& text, const std::optional<std::string>& code, int index) {
    Guarded([&] {
        const PanelId panel = PanelOf(code, index);
        auto position = PositionOf(panel);
        if (!position) return;
        // Stays 0 if the text is not an item. JumpToPage then goes to the first page in the main
        // panel, and a compare panel refuses it unless its volume has a page 0.
        int page = 0;
        auto jump = pv::read::ParseItemJump(text);
        if (!jump && !code && pv::cite::LooksLikeReference(text)) {
            GoToReference(text);
            return;
        }
        if (jump)
            page = ModelOf(panel).ConvertItemToPage(position->first, jump->item, jump->sub, view_.ItemCheckBoxTicked());
        JumpToPage(page, code, index);
    });
}

// Makes a panel without a page; the caller opens one in it. The view hands out the index, and the
// state is made under the same code and index so that the two can be matched later.
int Presenter::NewComparePanel(const std::string& code) {
    // The panels need the room; the book list comes back when the last of them closes.
    if (panels_.Compares().empty()) bookListBeforeCompare_ = view_.BookListVisible();
    view_.HideBookList();
    int index = view_.AddReadPanel(code);
    panels_.Compare(code, index);
    ShowCompareState();
    return index;
}

void Presenter::ShowCompareState() {
    // The edition of the newest open compare panel; none without one, so that every edition can
    // be chosen again.
    std::optional<int> position;
    if (const PanelState* newest = panels_.NewestCompare()) {
        // A negative position is an edition that the chooser does not list; it is shown as no
        // choice.
        int at = Cat().ComparePositionOfCode(newest->edition);
        if (at >= 0) position = at;
    }
    view_.ShowCompareChoice(position);
}

// Goes from the main panel's page and item to the pivot numbering, and from there to a page of the
// chosen edition. The ways out before the panel is made call ShowCompareState, because the chooser
// already displays the edition just picked and must go back to what is really open.
void Presenter::CompareTo(int position) {
    dicts_.CloseAll();
    Guarded([&] {
        auto [volume, page] = MainPlace();
        auto items = Model().GetItems(volume, page);
        int item = 0;
        // The question is asked only if the page has several items and the model allows a choice;
        // otherwise the first item on the page is compared.
        if (items.size() > 1 && Model().CanSelectComparingItem()) {
            std::vector<std::string> choices;
            for (int i : items) choices.push_back(ITEM_PREFIX + ArabicToThai(i));
            auto chosen = view_.ChooseOne(CHOOSE_ITEM_TO_COMPARE, Model().GetTitle(volume), choices);
            if (!chosen || *chosen < 0 || *chosen >= int(items.size())) return ShowCompareState();
            item = items[std::size_t(*chosen)];
        } else if (!items.empty()) {
            item = items.front();
        } else {
            // Without an item there is nothing to convert, so the two editions cannot be lined up.
            return ShowCompareState();
        }
        std::string target = Cat().CodeOfComparePosition(position);
        if (target.empty()) return ShowCompareState();
        int index = NewComparePanel(target);
        auto pivot = Model().ConvertToPivot(volume, page, item);
        // Volume 0 means that the item has no place in the pivot; the same sign is used below for
        // a place that the target edition lacks.
        if (pivot.volume == 0) return;
        auto there = ModelOf(PanelId{target, index}).ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
        if (there.volume == 0) return;
        OpenAnotherBook(target, index, there.volume, there.page);
    });
}

// The volume and item of a link are already in the pivot numbering, so one conversion is enough.
// The first sub-item is taken.
void Presenter::OnLinkToReference(const std::string& code, int volume, int item) {
    Guarded([&] {
        int index = NewComparePanel(code);
        auto there = ModelOf(PanelId{code, index}).ConvertFromPivot(volume, item, 1);
        if (there.volume == 0) return;
        OpenAnotherBook(code, index, there.volume, there.page);
    });
}

// Losing the focus does not clear lastFocus: a click on the toolbar takes the focus from the
// panel, and its commands still have to reach that panel. Gaining it in the main panel stores no
// value.
void Presenter::SetFocus(bool gained, const std::optional<std::string>& code, int index) {
    if (gained) context_.lastFocus = code ? std::optional<PanelId>(PanelOf(code, index)) : std::nullopt;
    Guarded([&] {
        auto panel = FocusedPanel();
        // The backward and forward buttons serve whichever panel is focused, so they are set again
        // from its position.
        if (auto position = PositionOf(panel)) ToggleNavigationButtons(position->first, panel);
    });
}

// Empty for a panel that has no position.
std::string Presenter::GetReference(const std::optional<std::string>& code, int index) {
    const PanelId panel = PanelOf(code, index);
    auto position = PositionOf(panel);
    if (!position) return {};
    pv::read::Model& model = ModelOf(panel);
    auto [volume, page] = *position;
    auto [title, subtitle] = model.GetTitles(volume);
    return pv::read::ReferenceText(title, subtitle, page, model.GetItems(volume, page));
}

// Copies the selected text, three line breaks and the reference. A selection given by the caller
// takes the place of the one in the panel; without an open page the clipboard is left alone.
void Presenter::CopyReference(const std::optional<std::string>& selection) {
    Guarded([&] {
        auto panel = FocusedPanel();
        if (!PositionOf(panel)) return;
        std::string text = selection ? *selection : view_.GetStringSelection(panel);
        view_.CopyText(ToStandardLetters(text + "\n\n\n" + GetReference(panel.code, panel.index)));
    });
}

// Made at the first use and kept, so later citations use the same object.
pv::cite::Citations& Presenter::Citations() {
    if (!citations_) citations_ = std::make_unique<pv::cite::Citations>(Cat().resourcesDir);
    return *citations_;
}

std::string Presenter::CitationLine(int volume, int page) {
    return Guarded([&] {
        std::string line;
        // The separator goes before each citation but the first, so one citation stands alone and
        // none gives an empty line.
        for (const auto& c : Citations().Cite(code_, volume, page))
            line += (line.empty() ? "" : CITATIONS_SEPARATOR) + c.text;
        return line;
    });
}

// Resolves a typed reference, with the window's edition given as the one wanted. Returns true if a
// page was opened; a reference that cannot be resolved leaves the pages as they are and puts the
// reason in the status bar.
bool Presenter::GoToReference(const std::string& typed) {
    return Guarded([&] {
        auto found = Citations().GoTo(typed, code_);
        if (!found.location) {
            view_.SetStatusText(REFERENCE_NOT_OPENED + ReferenceProblemText(found), 0);
            return false;
        }
        const auto& at = *found.location;
        if (at.edition == code_) return OpenBook(at.volume, at.page, {.selectInBookList = true, .focus = false});
        // The window's edition lacks the passage: the pivot's page beside it.
        int index = NewComparePanel(at.edition);
        return OpenAnotherBook(at.edition, index, at.volume, at.page);
    });
}

// Copies the citation on the first line and the text below it. If the page has no citation in this
// scheme, the status bar says so and nothing is copied.
void Presenter::CopyCitationAs(pv::cite::Scheme scheme, const std::optional<std::string>& selection) {
    Guarded([&] {
        auto panel = FocusedPanel();
        auto position = PositionOf(panel);
        if (!position) return;
        auto [volume, page] = *position;
        auto citation = Citations().CiteAs(scheme, EditionOf(panel), volume, page);
        if (!citation) {
            view_.SetStatusText(NO_CITATION_OF_SCHEME + std::string(pv::cite::SchemeCode(scheme)), 0);
            return;
        }
        std::string text = selection ? *selection : view_.GetStringSelection(panel);
        // A selection of nothing but blanks counts as none, and the whole page is copied from the
        // model.
        if (Trim(text).empty()) text = ModelOf(panel).GetPage(volume, page);
        view_.CopyText(ToStandardLetters(citation->text + "\n" + text));
    });
}

// Hands the selection to the delegate's search, in the edition of the focused panel. Blank text,
// or a window without a delegate, does nothing.
void Presenter::SearchSelection(const std::optional<std::string>& selection) {
    auto panel = FocusedPanel();
    std::string text = Trim(selection ? *selection : view_.GetStringSelection(panel));
    if (text.empty() || !delegate_) return;
    delegate_->BringToFront();
    delegate_->Search(ConvertToThaiSearch(text), EditionOf(panel));
}

void Presenter::ToggleBookList() { view_.ToggleBookList(); }

// The note is kept first, while the panel still exists in the view, and the state is removed after
// the view's panel. Without a code the call is about the main panel, which cannot be closed this
// way.
void Presenter::CloseComparePanel(const std::optional<std::string>& code, int index) {
    if (!code) return;
    const PanelId panel = PanelOf(code, index);
    notes_.KeepUnsavedNote(panel);
    view_.RemoveReadPanel(*code, index);
    panels_.Remove(panel);
    ShowCompareState();
    // The book list comes back with the last compare panel, and only if it was visible when the
    // first was opened. The flag is cleared so that it is used once.
    if (panels_.Compares().empty() && bookListBeforeCompare_) {
        bookListBeforeCompare_ = false;
        view_.ShowBookList();
    }
    // Commands must not go to a panel that is gone; without a value they go to the main panel.
    if (context_.lastFocus == panel) context_.lastFocus.reset();
}

std::vector<std::string> Presenter::GetBookListItems() {
    return Guarded([&] { return Model().GetBookListItems(); });
}

std::vector<std::string> Presenter::GetCompareChoices() {
    return Guarded([&] { return Model().GetCompareChoices(); });
}

// Runs once. The flags are set before anyone is told, so a second call from the delegate or the
// handler returns at once, and a late book list event opens nothing. Unsaved notes are kept before
// the others hear of the closing.
void Presenter::Close() {
    if (closed_) return;
    stopOpen_ = true;
    closed_ = true;
    notes_.KeepUnsavedNotes();
    if (delegate_) delegate_->OnReadWindowClose(code_, this);
    if (closedHandler_) closedHandler_(code_, this);
}

// The pages are opened again at their places because the colours of hits and item marks are
// written into the text by Restyle. Panels without a position are passed over, and the focus does
// not move.
void Presenter::SelectTheme(int index) {
    SaveTheme(user_.configDir, index, READ);
    view_.ApplyTheme();
    auto [volume, page] = MainPlace();
    if (volume > 0) OpenBook(volume, page, {.section = Model().GetSection(volume, page), .focus = false});
    for (PanelState* panel : panels_.Compares())
        if (panel->position)
            OpenAnotherBook(*panel->id.code, panel->id.index, panel->position->first, panel->position->second,
                            {.focus = false});
}

// Needs both an open page and an edition that has a Pali script to change from.
bool Presenter::CanToggleScript() const {
    const PanelId panel = FocusedPanel();
    return PositionOf(panel) && pv::read::PaliScriptOf(EditionOf(panel));
}

// Shows the same page in the other script. The flag is flipped before ShowPage, which assembles
// the page by it, and the find state is dropped because its positions belong to the old text. The
// marks are kept, those not yet saved included.
void Presenter::ToggleScript() {
    Guarded([&] {
        const PanelId panel = FocusedPanel();
        PanelState* state = panels_.Find(panel);
        if (!state || !CanToggleScript()) return;
        state->otherScript = !state->otherScript;
        find_.Reset();
        // CanToggleScript has already made sure that there is a position to read.
        auto [volume, page] = *state->position;
        std::optional<int> section;
        if (panel.IsMain()) section = Model().GetSection(volume, page);
        ShowPage(panel, volume, page, section, false, state->keywords, true);
    });
}

// Also true if the window's own edition is a commentary of this level, since OpenCommentary then
// leads back to its root.
bool Presenter::OffersCommentary(int level) const {
    const Edition* own = FindEdition(code_);
    return CommentaryOf(code_, level) != nullptr || (own && own->commentaryLevel == level);
}

// Uses the open compare panel of the edition if there is one, so that repeated commands do not add
// panels. A new panel has no page until the caller opens one.
PanelId Presenter::PanelOfEdition(const std::string& code) {
    for (PanelState* panel : panels_.Compares())
        if (panel->edition == code) return panel->id;
    return PanelId{code, NewComparePanel(code)};
}

// Converts the root's place to the pivot and asks the commentary's engine for the paragraph
// explaining it. Returns false, with the commentary left where it was, if the edition has no
// commentary engine, no such paragraph or no such page.
bool Presenter::ShowExplaining(const PanelId& commentary, const PanelId& root, int volume, int page, int item) {
    auto* engine = dynamic_cast<pv::read::CommentaryEngine*>(&ModelOf(commentary).CurrentEngine());
    if (!engine) return false;
    auto place = engine->PlaceOfPivot(ModelOf(root).ConvertToPivot(volume, page, item));
    if (!place) return false;
    if (!OpenAnotherBook(*commentary.code, commentary.index, place->volume, place->page, {.focus = false}))
        return false;
    // The offsets refer to the text of the page just opened, so the highlight has to come after
    // it.
    view_.HighlightParagraph(commentary, place->start, place->end);
    return true;
}

// The way back from a commentary: caret, paragraph, pivot, root page. Each stage that finds
// nothing ends with a message or quietly, before the root page is changed.
void Presenter::ShowRootOf(const PanelId& commentary, const Edition& edition) {
    auto position = PositionOf(commentary);
    auto* engine = dynamic_cast<pv::read::CommentaryEngine*>(&ModelOf(commentary).CurrentEngine());
    if (!position || !engine) return;
    auto [volume, page] = *position;
    // The paragraph under the caret: the last one beginning at or before it.
    auto places = engine->ParagraphsOnPage(volume, page);
    int caret = view_.CaretPosition(commentary);
    const pv::read::ParagraphPlace* under = nullptr;
    // Takes the first paragraph whatever its start, then each later one that begins at or before
    // the caret. With starts at 40, 120 and 300, a caret at 150 gives the one at 120, and a caret
    // at 10 gives the one at 40. This relies on the paragraphs coming in page order.
    for (const auto& place : places)
        if (!under || place.start <= caret) under = &place;
    if (!under) return view_.SetStatusText(NO_PARAGRAPH_HERE, 0);
    auto pivot = engine->ConvertToPivot(volume, page, under->item);
    if (pivot.volume == 0) return view_.SetStatusText(NO_ROOT_FOR_PARAGRAPH, 0);
    const std::string root = edition.commentaryOf;
    // If the window itself shows the root edition, its main panel is used; otherwise a compare
    // panel of the root is found or made.
    PanelId target = root == code_ ? PanelId{} : PanelOfEdition(root);
    auto there = ModelOf(target).ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
    if (there.volume == 0) return view_.SetStatusText(NO_ROOT_FOR_PARAGRAPH, 0);
    bool shown = target.IsMain() ? OpenBook(there.volume, there.page, {.selectInBookList = true})
                                 : OpenAnotherBook(root, target.index, there.volume, there.page);
    if (!shown) return;
    // The root paragraph itself, from where it begins to where the next one does.
    auto& rootModel = ModelOf(target);
    // Counted in code points, because the highlight works on character positions; a Thai letter
    // takes three bytes in UTF-8 but is one position.
    int length = int(CodePoints(rootModel.GetPage(there.volume, there.page)));
    auto span = pv::read::ItemSpan(rootModel, there.volume, there.page, pivot.item, length);
    if (span) view_.HighlightParagraph(target, span->first, span->second);
}

// From a root edition this opens the commentary of the level asked for. From a commentary it goes
// to the root instead, whatever the level.
void Presenter::OpenCommentary(int level) {
    Guarded([&] {
        const PanelId focused = FocusedPanel();
        const std::string edition = EditionOf(focused);
        if (const Edition* own = FindEdition(edition); own && own->commentaryLevel) return ShowRootOf(focused, *own);
        const Edition* commentary = CommentaryOf(edition, level);
        if (!commentary) return view_.SetStatusText(NO_COMMENTARY_FOR_EDITION, 0);
        // Looked for on disk before a panel is made, so that an edition that is not installed
        // gives a message and no empty panel.
        if (!std::filesystem::exists(Cat().DatabasePath(commentary->layout.file)))
            return view_.SetStatusText(COMMENTARY_NOT_INSTALLED, 0);
        auto position = PositionOf(focused);
        if (!position) return;
        auto [volume, page] = *position;
        // The item under the caret is found in the focused panel, which may be a compare panel,
        // and is converted by that panel's model.
        auto item = pv::read::ItemAtOffset(ModelOf(focused), volume, page, view_.CaretPosition(focused));
        if (!item) return view_.SetStatusText(NO_PARAGRAPH_HERE, 0);
        const PanelId panel = PanelOfEdition(commentary->Code());
        if (!ShowExplaining(panel, focused, volume, page, *item))
            view_.SetStatusText(NO_COMMENTARY_FOR_PARAGRAPH + ArabicToThai(*item), 0);
    });
}

bool Presenter::OffersTranslation() const { return !pv::read::TranslationsReaching(code_).empty(); }

// Works from the main panel's page, whichever panel is focused. Translations are filtered first,
// and the user is asked only if more than one has something on this page.
void Presenter::OpenTranslation() {
    Guarded([&] {
        auto translations = pv::read::TranslationsReaching(code_);
        if (translations.empty()) return view_.SetStatusText(NO_TRANSLATION_FOR_EDITION, 0);
        auto [volume, page] = MainPlace();
        // The translations that have segments on this page, each at its page for it.
        std::vector<std::pair<const Edition*, std::pair<int, int>>> here;
        // Filled in step with `here`, so that the position chosen in the list is also the index of
        // the edition.
        std::vector<std::string> names;
        // Tells the two empty results apart: no translation is on the disk, or there are some but
        // none has segments on this page.
        bool installed = false;
        for (const Edition* edition : translations) {
            if (!std::filesystem::exists(Cat().DatabasePath(edition->layout.file))) continue;
            installed = true;
            auto at = pv::read::TranslationPage(Model(), *edition, volume, page);
            if (!at) continue;
            pv::read::TranslationEngine engine(edition->Code());
            if (!engine.HasSegments(at->first, at->second)) continue;
            here.emplace_back(edition, *at);
            names.push_back(engine.GetTitle(std::nullopt));
        }
        if (here.empty()) return view_.SetStatusText(installed ? NO_TRANSLATION_ON_PAGE : TRANSLATION_NOT_INSTALLED, 0);
        std::size_t chosen = 0;
        if (here.size() > 1) {
            auto choice = view_.ChooseOne(CHOOSE_TRANSLATION, Model().GetTitle(volume), names);
            // A cancelled choice leaves before any panel is made.
            if (!choice || *choice < 0 || *choice >= int(here.size())) return;
            chosen = std::size_t(*choice);
        }
        const auto& [edition, at] = here[chosen];
        const PanelId panel = PanelOfEdition(edition->Code());
        OpenAnotherBook(*panel.code, panel.index, at.first, at.second, {.focus = false});
    });
}

// Moves the compare panels already open along with the main page and adds none. They are opened
// without focus, so the keyboard stays where it is.
void Presenter::FollowCommentaries(int volume, int page) {
    // A translation follows the main panel's page: the same page of its root, or the root's page
    // of the passage at the top.
    const auto reaching = pv::read::TranslationsReaching(code_);
    for (PanelState* panel : panels_.Compares()) {
        const Edition* edition = FindEdition(panel->edition);
        if (!edition || std::find(reaching.begin(), reaching.end(), edition) == reaching.end()) continue;
        if (auto at = pv::read::TranslationPage(Model(), *edition, volume, page))
            OpenAnotherBook(*panel->id.code, panel->id.index, at->first, at->second, {.focus = false});
    }
    auto items = Model().GetItems(volume, page);
    // A page without items has no paragraph to follow, so the commentaries stay where they are;
    // the translations above have already moved.
    if (items.empty()) return;
    for (PanelState* panel : panels_.Compares()) {
        const Edition* edition = FindEdition(panel->edition);
        if (!edition || !edition->commentaryOf || edition->commentaryOf != code_) continue;
        // The paragraph at the top of the page.
        int item = pv::read::ItemAtOffset(Model(), volume, page, 0).value_or(items.front());
        ShowExplaining(panel->id, PanelId{}, volume, page, item);
    }
}

void Presenter::NotAvailable(const std::string& feature) {
    if (delegate_) delegate_->NotAvailable(feature);
}

}  // namespace pv::ui::read
