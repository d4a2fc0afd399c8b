// The search box with its latest searches.
#include "ui/search/view.h"

#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/thai_text.h"
#include "ui/search/presenter.h"
#include "ui/search/view_helpers.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui::search {

using namespace detail;

// MySearchCtrl -------------------------------------------------------------------------------

MySearchCtrl::MySearchCtrl(wxWindow* parent, const std::filesystem::path& file)
    : wxSearchCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER), file_(file) {
    ShowSearchButton(true);
    LoadSearches();
}

void MySearchCtrl::LoadSearches() {
    searches_.Load(file_);
    // If nothing was loaded the box has no menu until the first AppendSearch.
    if (searches_.Loaded()) SetMenu(MakeMenu());
}

void MySearchCtrl::SaveSearches() { searches_.Save(file_); }

void MySearchCtrl::AppendSearch(const std::string& text) {
    searches_.Append(text);
    // The whole menu is made anew, so the numbers in front of the entries follow the list. The
    // control owns the menu it is given and deletes the one before.
    SetMenu(MakeMenu());
}

wxMenu* MySearchCtrl::MakeMenu() {
    auto* menu = new wxMenu();
    [[maybe_unused]] wxFont font(13, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                                 U(DEFAULT_FONT));
    auto* title = new wxMenuItem(menu, wxID_ANY, T("Latest search"));
#ifdef __WXMSW__  // menu fonts can be set only where menu items are drawn by the program
    title->SetFont(font);
#endif
    menu->Append(title);
    const auto& items = searches_.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // wxID_ANY gives the entry an id of its own, which the Bind below uses to answer for this
        // entry alone. Numbers shown start at 1.
        auto* entry = new wxMenuItem(menu, wxID_ANY, wxString::Format("%zu. %s", i + 1, U(items[i])));
#ifdef __WXMSW__
        entry->SetFont(font);
#endif
        menu->Append(entry);
        // The handler keeps its own copy of the text, since it runs long after this loop and the
        // list can change in between.
        std::string text = items[i];
        menu->Bind(
            wxEVT_MENU,
            [this, text](wxCommandEvent&) {
                // The box shows the chosen text before the callback runs, so a callback that reads
                // the box finds the same search.
                SetValue(U(text));
                if (onChooseLatest) onChooseLatest(text);
            },
            entry->GetId());
    }
    return menu;
}

}  // namespace pv::ui::search
