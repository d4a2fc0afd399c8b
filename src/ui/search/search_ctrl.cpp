// The search box with its latest searches.
#include "search/view.h"

#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "run/parent_frame.h"
#include "search/presenter.h"
#include "search/view_helpers.h"
#include "ui_constants.h"
#include "utils/appearance_store.h"
#include "utils/thai_text.h"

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
    if (searches_.Loaded()) SetMenu(MakeMenu());
}

void MySearchCtrl::SaveSearches() { searches_.Save(file_); }

void MySearchCtrl::AppendSearch(const std::string& text) {
    searches_.Append(text);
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
        auto* entry = new wxMenuItem(menu, wxID_ANY, wxString::Format("%zu. %s", i + 1, U(items[i])));
#ifdef __WXMSW__
        entry->SetFont(font);
#endif
        menu->Append(entry);
        std::string text = items[i];
        menu->Bind(
            wxEVT_MENU,
            [this, text](wxCommandEvent&) {
                SetValue(U(text));
                if (OnChooseLatest) OnChooseLatest(text);
            },
            entry->GetId());
    }
    return menu;
}

}  // namespace pv::ui::search
