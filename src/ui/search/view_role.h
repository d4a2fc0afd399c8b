// What the search presenter asks of its view; the wx View implements it, tests use a fake.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/userdata/appearance_store.h"
#include "ui/commands/view_role.h"
#include "ui/compare/view_role.h"
#include "ui/dict/dict_windows.h"
#include "ui/read/view_role.h"
#include "ui/search/offers_view_role.h"

namespace pv::ui::account {
struct AccountServices;
}

namespace pv::ui::search {

using commands::UpdateChoice;

// Where the result view sends the links the user clicks: the raw link and the view's scroll
// position; the presenter parses them (search/result_links.h).
class ResultLinkHandler {
public:
    virtual ~ResultLinkHandler() = default;
    virtual void OpenResultLink(const std::string& link, int scrollPosition) = 0;
};

// The application's commands (commands::Presenter) show their dialogs over the search window.
class SearchViewRole : public commands::CommandsViewRole {
public:
    virtual ~SearchViewRole() = default;

    virtual void DisableSearchControls() = 0;
    virtual void EnableSearchControls() = 0;
    virtual void DisableHistoryControls() = 0;
    virtual void EnableHistoryControls() = 0;
    virtual void EnableBackward(bool enable) = 0;
    virtual void EnableForward(bool enable) = 0;
    virtual void SetPage(const std::string& html) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void SetStatusText(const std::string& text, int field) = 0;
    virtual int ScrollPosition() const = 0;
    virtual void ScrollTo(int position) = 0;

    virtual void SetHistoryListItems(const std::vector<std::string>& items) = 0;
    virtual int SelectedHistoryLine() const = 0;  // -1 for none
    virtual void SelectHistoryLine(int line) = 0;
    virtual int SortingSelection() const = 0;
    virtual std::string FilterText() const = 0;

    virtual std::string SearchText() const = 0;
    virtual void SetSearchText(const std::string& text) = 0;
    // Inserts at the insertion point, focuses the box and puts the point after the text.
    virtual void InsertSearchText(const std::string& text) = 0;
    virtual void FocusSearch() = 0;
    virtual void AddLatestSearch(const std::string& text) = 0;
    virtual void SaveSearches() = 0;

    virtual int LanguageSelection() const = 0;
    virtual void SetLanguageSelection(int position) = 0;
    virtual void EnableVolumesRadio(bool enable) = 0;
    virtual void SetVolumesRadio(int index) = 0;
    virtual void EnableBuddhawaj(bool enable) = 0;
    virtual bool BuddhawajTicked() const = 0;
    virtual void SetBuddhawaj(bool ticked) = 0;
    // The new-window box shows the stored choice.
    virtual void SetOpenNewWindowBox(bool ticked) = 0;
    // The special-character box offers the Roman letters (for a Roman-script edition) or the Thai
    // ones.
    virtual void ShowRomanLetters(bool roman) = 0;
    virtual bool BuddhawajEnabled() const = 0;
    // The loose-matching box: enabled for an edition whose text is Pali.
    virtual void EnableLoose(bool /*enable*/) {}
    virtual bool LooseTicked() const { return false; }
    virtual void SetLoose(bool /*ticked*/) {}
    virtual bool LooseEnabled() const { return false; }

    // The volume dialog: book names with the given indices ticked, section boundaries for its
    // section buttons; the callback gets OK or cancel and the ticked indices.
    virtual void ShowVolumesDialog(const std::vector<std::string>& names, const std::vector<int>& boundaries,
                                   const std::vector<int>& ticked,
                                   std::function<void(bool ok, std::vector<int> volumes)> done) = 0;

    // Fonts and themes.
    virtual std::optional<FontSpec> ChooseFont(const FontSpec& current) = 0;
    virtual void ApplySearchFont(const FontSpec& font) = 0;
    virtual void ApplyTheme() = 0;

    // The account dialog over the search window, modal.
    virtual void ShowAccountDialog(const account::AccountServices&) {}
    virtual void ShowAboutDialog() = 0;

    // Notes: the result-note dialog ((text, state) on save, none on cancel), and the notes
    // dialog of all editions (the page chosen).
    virtual std::optional<std::pair<std::string, int>> ShowNoteDialog(const std::string& text, int state) = 0;
    virtual std::optional<read::ChosenPage> ShowNoteManager() = 0;

    virtual void BringToFront() = 0;
    virtual void AllowClose() = 0;
    virtual void Start() = 0;

    // Bookmarks: the star button's popup menu (a new one each time), which the presenter fills.
    virtual void ShowBookmarkPopup(int x, int y) = 0;

    // A dictionary window over this window (see dict::DictWindowMaker); none where no window can
    // be made.
    virtual dict::DictWindowRole* CreateDictWindow(dict::Kind, std::function<void()>) { return nullptr; }
    // The search-and-compare window, made over the main window when there is none (its pairs
    // open through `host`), then shown and raised. Closing the window destroys it.
    virtual void ShowSearchAndCompareWindow(compare::SearchAndCompareHost& /*host*/) {}
    // The search box and the pop-up of the words offered as it is typed; a view without one
    // offers nothing.
    virtual OffersViewRole& OffersView() {
        static NoOffersView none;
        return none;
    }
};

}  // namespace pv::ui::search
