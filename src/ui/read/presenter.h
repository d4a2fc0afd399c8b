// The read presenter: the reading state of one reading window. It opens pages in the main panel
// and in compare panels (through the one assembly of a page), moves forward and backward in the
// last-focused panel, follows the book list and the jump fields, opens comparisons and referenced
// passages, tracks the focus, builds reference texts and hands selections to the search window.
// Notes, marks, bookmarks, page export and the dictionary windows are presenters of their own
// beside it, sharing its panels' states through the window's ReadContext.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/editions.h"
#include "core/cite/citations.h"
#include "core/read/key_commands.h"
#include "core/read/model.h"
#include "core/read/page_assembly.h"
#include "core/read/page_script.h"
#include "core/userdata/user_data_paths.h"
#include "ui/dict/dict_presenter.h"
#include "ui/read/bookmarks_presenter.h"
#include "ui/read/marks_presenter.h"
#include "ui/read/notes_presenter.h"
#include "ui/read/page_export_presenter.h"
#include "ui/read/panel_states.h"
#include "ui/read/read_context.h"
#include "ui/read/view_role.h"
#include "ui/widgets/window_roles.h"

namespace pv::ui::read {

// What a reading window asks of the search window's presenter.
class ReadDelegate {
public:
    virtual ~ReadDelegate() = default;
    virtual void OnReadWindowOpenPage(int volume, int page, const std::string& code) = 0;
    virtual void OnReadWindowClose(const std::string& code, const ReadWindowRole* presenter) = 0;
    virtual bool SearchingBuddhawaj() const = 0;
    // The search matched loosely: a page marks the words the search matched, not only the typed
    // spelling.
    virtual bool SearchingLoosely() const { return false; }
    virtual void BringToFront() = 0;
    // Runs a search in the search window; false when there was nothing to search.
    virtual bool Search(const std::string& keywords, const std::string& code) = 0;
    // A command whose part of the program is not built yet.
    virtual void NotAvailable(const std::string& feature) = 0;
};

// A choice in the book list: a tree node (volume, page, section) or the position of a list entry.
struct BookSelection {
    bool isTreeNode = false;
    bool wholeVolume = false;  // a tree node of a volume: its first page
    int volume = 0, page = 0;
    std::optional<int> section;
    int position = 0;
};

class Presenter : public ReadWindowRole {
public:
    // Notes, marks, bookmarks, fonts and printing go to the user's files of `user`.
    Presenter(std::unique_ptr<pv::read::Model> model, ReadViewRole& view, std::string code, const UserDataPaths& user);
    ~Presenter() override;

    ReadViewRole& View() const { return view_; }
    // The main panel's model.
    pv::read::Model& Model() { return panels_.Main().Model(); }
    const std::string& WindowCode() const { return code_; }
    // The presenters beside this one.
    NotesPresenter& Notes() { return notes_; }
    MarksPresenter& Marks() { return marks_; }
    const MarksPresenter& Marks() const { return marks_; }
    BookmarksPresenter& Bookmarks() { return bookmarks_; }
    PageExportPresenter& Export() { return export_; }
    const PageExportPresenter& Export() const { return export_; }
    dict::DictPresenter& Dicts() { return dicts_; }
    const dict::DictPresenter& Dicts() const { return dicts_; }
    std::string Code() const { return code_; }
    int CurrentVolume() const { return panels_.Main().position->first; }
    int CurrentPage() const { return panels_.Main().position->second; }
    int FocusVolume() const;
    int FocusPage() const;
    // The compare panel that last took the focus; none for the main panel.
    const std::optional<PanelId>& LastFocus() const { return context_.lastFocus; }
    ReadDelegate* Delegate() const { return delegate_; }
    void SetDelegate(ReadDelegate* delegate) { delegate_ = delegate; }
    // Tells the main window when the window closes.
    void OnClosed(std::function<void(const std::string& code, const ReadWindowRole* window)> closed) {
        closedHandler_ = std::move(closed);
    }
    const std::optional<std::string>& Keywords() const { return keywords_; }
    // The stored position of a compare panel, none when it shows no page.
    std::optional<std::pair<int, int>> ComparePosition(const std::string& code, int index) const;

    // ReadWindowRole: the main window's calls.
    void SetKeywords(const std::optional<std::string>& keywords) override { keywords_ = keywords; }
    bool OpenBook(int volume, int page, const OpenPageOptions& options = {}) override;
    int AddReadPanel(const std::string& code) override;
    bool OpenAnotherBook(const std::string& code, int index, int volume, int page,
                         const ComparePageOptions& options = {}) override;
    void BringToFront() override;
    std::string EditionCode() const override { return code_; }
    std::pair<int, int> MainPlace() const override { return *panels_.Main().position; }
    int TabPosition() const override { return view_.TabPosition(); }

    void Forward();
    void Backward();
    void HandleBookSelection(const BookSelection& selection);
    void HandleTextSelection(const std::string& text, const std::optional<std::string>& code, int index);
    // What the page field holds: a page number (Thai or Arabic digits), or a volume as the page's
    // keys take one (99v); anything else opens nothing.
    void JumpToTypedPage(const std::string& text);
    void JumpToPage(int page, const std::optional<std::string>& code = std::nullopt, int index = 1);
    void JumpToItem(const std::string& text, const std::optional<std::string>& code = std::nullopt, int index = 1);
    void CompareTo(int position);
    void OnLinkToReference(const std::string& code, int volume, int item);
    void SetFocus(bool gained, const std::optional<std::string>& code, int index);
    // Copies the selection (the given text, else the last-focused panel's) with its reference.
    void CopyReference(const std::optional<std::string>& selection = std::nullopt);
    // Copies the selection (the given text, else the last-focused panel's; the whole page when
    // nothing is selected) after its page's citation in `scheme`.
    void CopyCitationAs(pv::cite::Scheme scheme, const std::optional<std::string>& selection = std::nullopt);
    // Goes to a reference of any scheme in the window's edition (in a compare panel of the pivot
    // when the edition lacks the passage); what is wrong with it goes to the status bar. False
    // when nothing opened.
    bool GoToReference(const std::string& typed);
    // The main panel's page in every scheme it has, as the status bar shows them.
    const std::string& PageCitations() const { return pageCitations_; }
    std::string GetReference(const std::optional<std::string>& code, int index);
    void SearchSelection(const std::optional<std::string>& selection = std::nullopt);
    void ToggleBookList();
    void CloseComparePanel(const std::optional<std::string>& code, int index);
    std::vector<std::string> GetBookListItems();
    std::vector<std::string> GetCompareChoices();
    bool IsSmallScreen() const { return view_.IsSmallScreen(); }
    void SetStatusText(const std::string& text, int field) { view_.SetStatusText(text, field); }
    void Close();
    // Stores the reading theme and shows every panel's page again in its colours.
    void SelectTheme(int index);
    // The focused panel's Pali page in the other script, or back in its edition's own; the
    // choice stays with the panel while its pages turn. Panels of a translation have none.
    void ToggleScript();
    bool CanToggleScript() const;
    // The script the panel shows its page in when it is not its edition's own; none otherwise.
    std::optional<pv::read::Script> ShownScript(const std::optional<std::string>& code, int index) const {
        return context_.ShownScript(PanelOf(code, index));
    }
    bool Closing() const { return stopOpen_ && closed_; }

    // Keys typed into a panel's text, and find.
    void ProcessKeyCommand(const pv::read::KeyPress& key, const std::optional<std::string>& code, int index);
    void Find(const std::optional<std::string>& code, int index);
    void DoFind(const std::optional<std::string>& code, int index, const std::string& text, const std::string& content,
                int direction);
    // F3: the last find again in that direction, or the find dialog when nothing was searched.
    void FindNext(const std::optional<std::string>& code, int index, const std::string& content, int direction);

    // Fonts: the chooser for the reading font (focused panel) or the book-list font, and size steps.
    enum class FontTarget { Read, Book };
    void ShowFontDialog(FontTarget target = FontTarget::Read);
    void IncreaseFontSize() { StepFontSize(+1); }
    void DecreaseFontSize() { StepFontSize(-1); }

    // The commentary (level 1) or sub-commentary (level 2) of the paragraph under the caret of the
    // focused panel, in a panel beside it scrolled to the explaining paragraph and highlighted;
    // from a commentary's page, its root paragraph. Turning the root's pages keeps the panel on
    // the paragraphs of the page shown.
    void OpenCommentary(int level);
    // The window's edition has a commentary of that level, or is a commentary.
    bool OffersCommentary(int level) const;
    // The translation of the main panel's page in a panel beside it (a choice when several
    // translate that page), kept on the same page while the main panel's pages turn.
    void OpenTranslation();
    bool OffersTranslation() const;

    // Commands of parts of the program that are not built yet say so in the status bar.
    void NotAvailable(const std::string& feature);

private:
    // Runs a step that reads the databases; a failure is logged and shown, never thrown on.
    template <typename F>
    auto Guarded(F&& step) const -> decltype(step());
    // The panel of a panel key, and the stored position of a panel.
    static PanelId PanelOf(const std::optional<std::string>& code, int index);
    std::optional<std::pair<int, int>> PositionOf(const PanelId& panel) const;
    // The model of a panel on its edition; a compare panel not known yet gets its record.
    pv::read::Model& ModelOf(const PanelId& panel);
    PanelId FocusedPanel() const { return context_.Focused(); }

    // With `keepMarks` the page is only shown again: the marks made on it stay, saved or not.
    // The page's formatting, hits and item marks drawn over its text (from the page last shown).
    void Restyle(const PanelId& panel);
    void ShowPage(const PanelId& panel, int volume, int page, std::optional<int> section, bool focus,
                  const std::optional<std::string>& keywords, bool keepMarks = false);
    // The page assembled for a panel, in the script the panel shows (its map kept for the marks).
    pv::read::AssembledPage AssembleShown(const PanelId& panel, const pv::read::PageRequest& request,
                                          pv::annotations::MarkSteps* storedMarks = nullptr);
    void ToggleNavigationButtons(int volume, const PanelId& panel);
    void Step(int delta, const PanelId& panel);
    void StepFontSize(int delta);
    // The edition of a panel: its code, or the window's for the main panel.
    std::string EditionOf(const PanelId& panel) const { return panel.code ? *panel.code : code_; }
    int NewComparePanel(const std::string& code);
    // The open compare panel of an edition, else a new one.
    PanelId PanelOfEdition(const std::string& code);
    // Shows in a commentary panel the paragraph that explains a root page's item; false when the
    // commentary has none.
    bool ShowExplaining(const PanelId& commentary, const PanelId& root, int volume, int page, int item);
    // From a commentary panel's paragraph under the caret to its root paragraph.
    void ShowRootOf(const PanelId& commentary, const Edition& edition);
    // The commentary and translation panels of the main panel's edition follow its page.
    void FollowCommentaries(int volume, int page);
    // The compare choice shows the window's state: the edition of the newest compare panel.
    void ShowCompareState();
    pv::cite::Citations& Citations();
    std::string CitationLine(int volume, int page);

    ReadViewRole& view_;
    std::string code_;
    const UserDataPaths user_;
    ReadDelegate* delegate_ = nullptr;
    std::function<void(const std::string& code, const ReadWindowRole* window)> closedHandler_;
    // The main panel and the open compare panels, oldest first.
    PanelStates panels_;
    std::optional<std::string> keywords_;
    pv::read::KeyCommandHandler keys_;
    pv::read::FindTextHandler find_;
    bool stopOpen_ = false;
    bool closed_ = false;
    // The book list was shown when the first compare panel hid it.
    bool bookListBeforeCompare_ = false;
    // Read when first needed: the citation tables of the data folder.
    std::unique_ptr<pv::cite::Citations> citations_;
    std::string pageCitations_;

    // What the presenters of the window share, and the presenters beside this one. The page
    // export goes first: its jobs end before anything they may use.
    ReadContext context_;
    NotesPresenter notes_{context_};
    MarksPresenter marks_{context_};
    BookmarksPresenter bookmarks_{context_};
    dict::DictPresenter dicts_{[&view = view_](dict::Kind kind, std::function<void()> gone) {
                                   return view.CreateDictWindow(kind, std::move(gone));
                               },
                               [this] { return view_.GetStringSelection(context_.Focused()); }};
    PageExportPresenter export_{context_};
};

}  // namespace pv::ui::read
