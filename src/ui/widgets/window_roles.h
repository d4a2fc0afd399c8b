// What the main window needs of the search window's presenter and of a reading window's
// presenter. The presenters implement these; tests use fakes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class wxAuiMDIParentFrame;

namespace pv {
struct UserDataPaths;
}

namespace pv::ui {

class ParentFrame;
namespace read {
class ReadDelegate;
}
namespace commands {
class CommandsViewRole;
}

class SearchWindowRole {
public:
    virtual ~SearchWindowRole() = default;
    virtual void SetFocus() = 0;
    // Keywords of the current search model, for highlighting in a reading window.
    virtual std::optional<std::string> CurrentKeywords() const = 0;
    virtual void OpenAccount() = 0;
    virtual void SaveSearches() = 0;
    virtual void SaveHistory(const std::string& code) = 0;
    // Lets the search window close; before this it refuses every close request.
    virtual void AllowClose() = 0;
    // The edition chosen for searching, and choosing one (a restart brings it back).
    virtual std::string EditionCode() const { return {}; }
    virtual void ChooseEdition(const std::string&) {}
    // Whom a reading window tells what its reader does (opened pages, closing); none: nobody.
    virtual read::ReadDelegate* AsReadDelegate() { return nullptr; }
    // Where the application's commands show their dialogs; none: they have no window.
    virtual commands::CommandsViewRole* CommandsView() { return nullptr; }
    // The user's data changed under the window (an import): it shows it again.
    virtual void UserDataChanged() {}
};

// How a page opens in a reading window's main panel.
struct OpenPageOptions {
    // The section whose subtitle the page shows; none for the volume's own.
    std::optional<int> section{};
    // The volume is selected in the book list.
    bool selectInBookList = false;
    // The book list is shown (true) or hidden (false); none leaves it as it is.
    std::optional<bool> showBookList{};
    // The panel takes the keyboard focus.
    bool focus = true;
};

// How a page opens in a compare panel.
struct ComparePageOptions {
    // Highlighted in the panel's page.
    std::optional<std::string> keywords{};
    // The panel takes the keyboard focus.
    bool focus = true;
};

class ReadWindowRole {
public:
    virtual ~ReadWindowRole() = default;
    virtual void SetKeywords(const std::optional<std::string>& keywords) = 0;
    // Opens the page in the main panel; true when the page is shown.
    virtual bool OpenBook(int volume, int page, const OpenPageOptions& options) = 0;
    // Adds a compare panel for the code to the view; returns the panel's index.
    virtual int AddReadPanel(const std::string& code) = 0;
    // Opens the page in a compare panel; true when the page is shown.
    virtual bool OpenAnotherBook(const std::string& code, int index, int volume, int page,
                                 const ComparePageOptions& options) = 0;
    virtual void BringToFront() = 0;
    // The window's edition, the volume and page of its main panel, and the position of its tab
    // in the main window (-1 when it has none).
    virtual std::string EditionCode() const { return {}; }
    virtual std::pair<int, int> MainPlace() const { return {0, 0}; }
    virtual int TabPosition() const { return -1; }
};

// Where a reading window goes: the main window's frame, the user's files (both outlive the
// window) and whom it tells what its reader does.
struct ReadWindowPlace {
    wxAuiMDIParentFrame& frame;
    const UserDataPaths& user;
    read::ReadDelegate* delegate = nullptr;
    // The main window told that the reading window of an edition closed (it leaves the registry).
    std::function<void(const std::string& code, const ReadWindowRole* window)> closed;
};

// Creates a reading window of an edition inside the main window (model, view titled with the
// edition's short name, interactor, presenter with the search presenter as its delegate).
using ReadWindowFactory = std::function<std::shared_ptr<ReadWindowRole>(ParentFrame& frame, const std::string& code)>;

}  // namespace pv::ui
