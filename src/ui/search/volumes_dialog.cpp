// The volume dialog.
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
#include "ui/widgets/keyboard.h"

namespace pv::ui::search {

using namespace detail;

// VolumesDialog ------------------------------------------------------------------------------

VolumesDialog::VolumesDialog(wxWindow* parent, const std::vector<std::string>& names,
                             const std::vector<int>& boundaries, const std::vector<int>& ticked)
    : wxDialog(parent, wxID_ANY, T("Please select volumes")), boundaries_(boundaries) {
    wxArrayString choices;
    // Numbered by volume: editions have volumes of the same name.
    for (std::size_t i = 0; i < names.size(); ++i)
        choices.Add(U(ArabicToThai(std::to_string(i + 1)) + ". " + names[i]));
    // As tall as the screen allows, up to 600 pixels.
    int height = std::min(600, MaxDialogSize().y - 20);
    list_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, height), choices);
    // The indices count from 0. One outside the list is skipped, because Check needs an existing
    // item.
    for (int v : ticked)
        if (v >= 0 && v < int(names.size())) list_->Check(unsigned(v));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // Without an action the button gets no handler of its own: OK and Cancel pass nullptr and
    // leave ending the dialog to wxDialog, which knows their ids.
    auto add = [&](const char* id, std::function<void()> action, int winId = wxID_ANY) {
        auto* b = new wxButton(this, winId, T(id));
        buttons->Add(b, 0, wxEXPAND | wxALL, 2);
        if (action) b->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
        return b;
    };
    // Each boundary is the index just past its section. With {8, 33, 45}, Section 1 ticks 0 to 7,
    // Section 2 ticks 8 to 32 and Section 3 ticks 33 to 44. With no boundaries the first two
    // ranges are empty and Section 3 covers all the names.
    int b0 = boundaries.size() > 0 ? boundaries[0] : 0, b1 = boundaries.size() > 1 ? boundaries[1] : 0,
        b2 = boundaries.size() > 2 ? boundaries[2] : int(names.size());
    add("Section 1", [this, b0] { TickRange(0, b0); });
    add("Section 2", [this, b0, b1] { TickRange(b0, b1); });
    add("Section 3", [this, b1, b2] { TickRange(b1, b2); });
    buttons->AddSpacer(30);
    add("Select all", [this, b2] { TickRange(0, b2); });
    add("Clear", [this, b2] {
        for (int i = 0; i < b2 && i < int(list_->GetCount()); ++i) list_->Check(unsigned(i), false);
        // Check called from code sends no wxEVT_CHECKLISTBOX, so the handler bound below does not
        // run and OK has to be updated here.
        UpdateOk();
    });
    buttons->AddStretchSpacer();
    ok_ = add("OK", nullptr, wxID_OK);
    ok_->SetDefault();
    add("Cancel", nullptr, wxID_CANCEL);
    list_->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent&) { UpdateOk(); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(buttons, 0, wxEXPAND | wxALL, 5);
    row->Add(list_, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(row);
    // The dialog may open with nothing ticked, so OK is set once by hand; this needs both list_
    // and ok_ to exist.
    UpdateOk();
    CentreOnParent();
    KeepOnScreen(this);
    FocusWhenShown(this, list_);
}

// Adds to the ticks already there, so sections can be combined. The range is half-open and cut to
// the list; from >= to ticks nothing.
void VolumesDialog::TickRange(int from, int to) {
    for (int i = std::max(0, from); i < to && i < int(list_->GetCount()); ++i) list_->Check(unsigned(i));
    UpdateOk();
}

void VolumesDialog::UpdateOk() { ok_->Enable(!GetCheckedVolumes().empty()); }

// Ascending indices from 0, one less than the number shown: the line numbered 3 comes back as 2.
std::vector<int> VolumesDialog::GetCheckedVolumes() const {
    std::vector<int> out;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        if (list_->IsChecked(i)) out.push_back(int(i));
    return out;
}

}  // namespace pv::ui::search
