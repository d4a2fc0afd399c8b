/*
 * Builds a modal font chooser whose face list, size field and spin button feed one preview. The
 * spin button writes its value into the text field, and a valid number typed there is written back
 * to the spin button. The text field is what counts: Size() reads it for both the preview and the
 * result, falling back to the initial size.
 */
#include "ui/widgets/simple_font_dialog.h"

#include "ui/texts.h"
#include "ui/widgets/number_keys.h"
#include "ui/widgets/widgets_texts.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace pv::ui {

namespace {
constexpr int MAX_SIZE = 200;
}  // namespace

// The match is case-sensitive, so a face with "bold" in small letters stays. Sorting by code puts
// "Z" before "a".
wxArrayString SimpleFontDialog::ListedFaces(const wxArrayString& faces) {
    std::vector<wxString> kept;
    for (const auto& face : faces)
        if (!face.Contains("Bold") && !face.Contains("Italic")) kept.push_back(face);
    std::sort(kept.begin(), kept.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    wxArrayString listed;
    for (const auto& face : kept) listed.Add(face);
    return listed;
}

// After "20" the key 0 is taken, as it makes 200, while 1 would make 201 and is refused.
bool SimpleFontDialog::AcceptsSizeKey(const wxString& text, int key) { return AcceptsNumberKey(text, key, MAX_SIZE); }

SimpleFontDialog::SimpleFontDialog(wxWindow* parent, const wxFontData& data)
    : wxDialog(parent, wxID_ANY, U(CHOOSE_FONT_TITLE)) {
    wxFont initial = data.GetInitialFont();
    // An initial font of 300 points starts at 200; without a valid font the size is 12.
    initialSize_ = initial.IsOk() ? std::clamp(initial.GetPointSize(), 1, MAX_SIZE) : 12;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* faceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Face names:");
    faces_ = new wxListBox(faceBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(400, 150),
                           ListedFaces(wxFontEnumerator::GetFacenames()), wxLB_SINGLE);
    faceBox->Add(faces_, 1, wxEXPAND | wxALL, 5);
    row->Add(faceBox, 1, wxEXPAND | wxALL, 5);

    auto* sizeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Size:");
    size_ = new wxTextCtrl(sizeBox->GetStaticBox(), wxID_ANY, wxString::Format("%d", initialSize_), wxDefaultPosition,
                           wxSize(50, -1));
    spin_ = new wxSpinButton(sizeBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin_->SetRange(1, MAX_SIZE);
    spin_->SetValue(initialSize_);
    sizeBox->Add(spin_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizeBox->Add(size_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(sizeBox, 0, wxALL, 5);
    top->Add(row, 0, wxEXPAND);

    preview_ = new wxStaticText(this, wxID_ANY, U(PREVIEW_TEXT), wxDefaultPosition, wxSize(500, 100),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    top->Add(preview_, 0, wxALIGN_CENTER | wxALL, 5);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);
    CentreOnParent();

    if (!faces_->IsEmpty()) {
        // The first face stands in when the initial font's face is not listed, for instance
        // because its name contains "Bold".
        faces_->SetSelection(0);
        int found = initial.IsOk() ? faces_->FindString(initial.GetFaceName(), true) : wxNOT_FOUND;
        if (found != wxNOT_FOUND) faces_->SetSelection(found);
        // The selected row and the three after it are in view.
        faces_->EnsureVisible(std::min(int(faces_->GetCount()) - 1, faces_->GetSelection() + 3));
        // Scrolling to the later row can push the selected one out at the top of a short list;
        // this brings it back.
        faces_->EnsureVisible(faces_->GetSelection());
    }

    // Bound once all controls exist, since UpdatePreview reads the list and the size field and
    // writes to the preview.
    faces_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdatePreview(); });
    spin_->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        // ChangeValue sends no text event, so the handler below does not run and set the spin
        // button again.
        size_->ChangeValue(wxString::Format("%d", event.GetPosition()));
        UpdatePreview();
    });
    size_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        long value = 0;
        // While the field is empty or out of range, the spin button and preview stay as they were.
        if (!size_->GetValue().ToLong(&value) || value < 1 || value > MAX_SIZE) return;
        spin_->SetValue(int(value));
        UpdatePreview();
    });
    size_->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
        int key = event.GetUnicodeKey() != WXK_NONE ? int(event.GetUnicodeKey()) : event.GetKeyCode();
        // Navigation keys are not characters of the field.
        if (key == WXK_LEFT || key == WXK_RIGHT || key == WXK_TAB || key == WXK_DELETE) return event.Skip();
        // A refused key is not skipped, so it never reaches the field.
        if (AcceptsSizeKey(size_->GetValue(), key)) event.Skip();
    });
    UpdatePreview();
}

int SimpleFontDialog::Size() const {
    long value = 0;
    if (size_->GetValue().ToLong(&value) && value >= 1 && value <= MAX_SIZE) return int(value);
    return initialSize_;  // an empty field keeps the initial size
}

void SimpleFontDialog::UpdatePreview() {
    wxFont font(Size(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                faces_->GetStringSelection());
    preview_->SetFont(font);
    preview_->Refresh();
}

// Reads the controls as they stand, whichever button closed the dialog; only ShowModal's result
// tells OK from Cancel.
FontData SimpleFontDialog::GetFontData() const {
    return FontData(wxFont(Size(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                           faces_->GetStringSelection()));
}

}  // namespace pv::ui
