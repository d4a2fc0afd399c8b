/*
 * Builds the dialog that asks for a first and a last page, and moves its answers through a map the
 * caller owns. wxWidgets drives the validators: TransferToWindow as the dialog opens, then on OK
 * Validate followed by TransferFromWindow, so nothing is stored until the fields have passed. The
 * map holds page indexes from 0, while the fields show page numbers from 1. The validators keep
 * only a pointer to the map, so it must outlive them.
 */
#include "ui/dialogs/page_range_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/utils/thai_text.h"
#include "ui/dialogs/dialogs_texts.h"
#include "ui/texts.h"
#include "ui/widgets/number_keys.h"

namespace pv::ui::dialogs {

namespace {}  // namespace

std::function<void(wxWindow*)> DataXferPagesValidator::ShowEmptyFieldMessage = [](wxWindow* parent) {
    wxMessageBox(U(FIELD_REQUIRED), U(ERROR_TITLE), wxOK | wxICON_ERROR, parent);
};

DataXferPagesValidator::DataXferPagesValidator(std::string key, DialogValues& values, int pages)
    : key_(std::move(key)), values_(&values), pages_(pages) {
    Bind(wxEVT_CHAR, &DataXferPagesValidator::OnChar, this);
}

// SetValidator keeps a clone made through this constructor. Event bindings are not copied with an
// object, so each copy binds its own key handler; otherwise the clone in the field would let every
// key through. Copy carries over the base class's state, and the clone writes to the same map.
DataXferPagesValidator::DataXferPagesValidator(const DataXferPagesValidator& other)
    : wxValidator(), key_(other.key_), values_(other.values_), pages_(other.pages_) {
    Copy(other);
    Bind(wxEVT_CHAR, &DataXferPagesValidator::OnChar, this);
}

bool DataXferPagesValidator::AcceptsKey(const wxString& text, int key, int pages, long from, long to) {
    return AcceptsNumberKey(text, key, pages, from, to);
}

std::function<void(wxWindow*, int)> DataXferPagesValidator::ShowOutOfRangeMessage = [](wxWindow* parent, int pages) {
    wxMessageBox(U(VOLUME_HAS + ArabicToThai(pages) + PAGES_TYPE_FROM_ONE_TO + ArabicToThai(pages)), U(ERROR_TITLE),
                 wxOK | wxICON_ERROR, parent);
};

// A key ends in one of three ways: Skip hands it to the control, Replace puts in a translated Thai
// digit, and a return without Skip drops it.
void DataXferPagesValidator::OnChar(wxKeyEvent& event) {
    auto* field = dynamic_cast<wxComboBox*>(GetWindow());
    // Keys without a character, such as the arrows, give WXK_NONE here, and their key code is used
    // instead.
    int key = event.GetUnicodeKey() != WXK_NONE ? int(event.GetUnicodeKey()) : event.GetKeyCode();
    // Moving about the field and the editing keys (Control+A, Home, End, Delete...) are not typing
    // a character into it.
    if (event.ControlDown() || event.AltDown() || (key < ' ' && key != WXK_BACK) || key == WXK_DELETE ||
        (event.GetUnicodeKey() == WXK_NONE && key != WXK_BACK))
        return event.Skip();
    if (!field) return;
    // Thai digits are typed as the Arabic ones the field holds.
    const bool thaiDigit = key >= 0x0E50 && key <= 0x0E59;
    // For example U+0E53, the Thai three, becomes '0' + 3, which is '3'.
    const int digit = thaiDigit ? '0' + (key - 0x0E50) : key;
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    // With nothing selected both ends are the caret, so the digit is judged as an insertion;
    // otherwise it is judged as replacing the selected text.
    if (from == to) from = to = field->GetInsertionPoint();
    if (AcceptsKey(field->GetValue(), digit, pages_, from, to)) {
        if (!thaiDigit) return event.Skip();
        // Skip would make the control insert the Thai character itself, so the Arabic digit is put
        // in by hand, over the selection or at the caret.
        field->Replace(from, to, wxString(wxUniChar(digit)));
        return;
    }
    // A digit refused for the number it would make: the reader learns why nothing was typed.
    if (digit >= '0' && digit <= '9' && (from > 0 || digit != '0')) ShowOutOfRangeMessage(field, pages_);
}

bool DataXferPagesValidator::TransferToWindow() {
    auto* field = dynamic_cast<wxComboBox*>(GetWindow());
    if (!field) return false;
    auto stored = values_->find(key_);
    int index = stored == values_->end() ? 0 : stored->second;
    // A missing key counts as index 0, which is page 1. An index outside the list, such as 12 with
    // 10 pages, selects nothing and still counts as success.
    if (index >= 0 && index < int(field->GetCount())) field->SetSelection(index);
    return true;
}

bool DataXferPagesValidator::Validate(wxWindow* parent) {
    auto* field = dynamic_cast<wxComboBox*>(GetWindow());
    if (!field) return false;
    long number = 0;
    wxString text = field->GetValue();
    text.Trim(true).Trim(false);
    // ToLong succeeds only when the whole text is a number, so "3a" fails. The range is checked
    // again because text can arrive without key events, as by pasting: with 10 pages, both 0 and
    // 11 are refused.
    return MarkRequiredField(field, !text.empty() && text.ToLong(&number) && number >= 1 && number <= pages_, parent);
}

bool MarkRequiredField(wxWindow* field, bool valid, wxWindow* parent) {
    if (!valid) DataXferPagesValidator::ShowEmptyFieldMessage(parent);
    // Set on success too, which clears the pink left by an earlier failure.
    field->SetBackgroundColour(valid ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW) : wxColour("pink"));
    field->Refresh();
    // Done after the message box has closed, since the box takes the focus while it is open.
    if (!valid) field->SetFocus();
    return valid;
}

// Parses the text again but does not check the range, so it relies on Validate having passed. Page
// 7 is stored as index 6.
bool DataXferPagesValidator::TransferFromWindow() {
    auto* field = dynamic_cast<wxComboBox*>(GetWindow());
    long number = 0;
    if (!field || !field->GetValue().Trim(true).Trim(false).ToLong(&number)) return false;
    (*values_)[key_] = int(number) - 1;
    return true;
}

DataXferCheckboxValidator::DataXferCheckboxValidator(std::string key, DialogValues& values)
    : key_(std::move(key)), values_(&values) {}

DataXferCheckboxValidator::DataXferCheckboxValidator(const DataXferCheckboxValidator& other)
    : wxValidator(), key_(other.key_), values_(other.values_) {
    Copy(other);
}

bool DataXferCheckboxValidator::TransferToWindow() {
    auto* box = dynamic_cast<wxCheckBox*>(GetWindow());
    if (!box) return false;
    auto stored = values_->find(key_);
    box->SetValue(stored != values_->end() && stored->second != 0);
    return true;
}

// Stores 0 for a clear box as well, so after OK the key is present either way.
bool DataXferCheckboxValidator::TransferFromWindow() {
    auto* box = dynamic_cast<wxCheckBox*>(GetWindow());
    if (!box) return false;
    (*values_)[key_] = box->GetValue() ? 1 : 0;
    return true;
}

PageRangeDialog::PageRangeDialog(wxWindow* parent, const wxString& title, const wxString& line1, const wxString& line2,
                                 int pages, DialogValues& values, bool pdfOption)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    wxArrayString choices;
    // Entry i - 1 reads i, which is why a stored index can be selected directly.
    for (int i = 1; i <= pages; ++i) choices.Add(wxString::Format("%d", i));
    // Wide enough for the largest page number, in Arabic or Thai digits, beside the drop-down
    // button; never narrower than the usual 70 pixels.
    const wxString widest = wxString::Format("%d", std::max(pages, 1));
    auto field = [&](const char* key) {
        auto* combo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, choices);
        int text = std::max(combo->GetTextExtent(widest).x,
                            combo->GetTextExtent(U(ArabicToThai(static_cast<long long>(std::max(pages, 1))))).x);
        // One more digit's width is added as slack, and GetSizeFromTextSize allows for the borders
        // and the drop-down button.
        wxSize size = combo->GetSizeFromTextSize(text + combo->GetTextExtent("0").x);
        combo->SetMinSize(wxSize(std::max(size.x, 70), -1));
        combo->SetValidator(DataXferPagesValidator(key, values, pages));
        return combo;
    };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // This spacer and the one after the buttons share any spare height, which keeps the controls
    // in the middle as the dialog is enlarged.
    sizer->AddStretchSpacer();
    sizer->Add(new wxStaticText(this, wxID_ANY, line1), 0, wxALIGN_CENTER);
    sizer->AddSpacer(5);
    sizer->Add(new wxStaticText(this, wxID_ANY, line2), 0, wxALIGN_CENTER);
    sizer->AddSpacer(10);
    sizer->Add(new wxStaticText(this, wxID_ANY, U(PAGE_LABEL)), 0, wxALIGN_CENTER);
    sizer->AddSpacer(5);
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    // Tab follows the order of creation, so the first page is made before the last.
    fromField = field("from");
    toField = field("to");
    rangeRow->Add(fromField, 0, wxALIGN_CENTER_VERTICAL);
    rangeRow->AddSpacer(5);
    rangeRow->Add(new wxStaticText(this, wxID_ANY, U(RANGE_TO)), 0, wxALIGN_CENTER_VERTICAL);
    rangeRow->AddSpacer(5);
    rangeRow->Add(toField, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(rangeRow, 0, wxALIGN_CENTER);
    sizer->AddSpacer(5);
    auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
    separatorBox = new wxCheckBox(this, wxID_ANY, U(SHOW_PAGE_SEPARATORS));
    separatorBox->SetValidator(DataXferCheckboxValidator("sep", values));
    pdfBox = new wxCheckBox(this, wxID_ANY, U(ORIGINAL_PDF));
    pdfBox->SetValidator(DataXferCheckboxValidator("pdf", values));
    checkRow->Add(separatorBox, 0, wxALIGN_CENTER_VERTICAL);
    checkRow->AddSpacer(10);
    checkRow->Add(pdfBox, 0, wxALIGN_CENTER_VERTICAL);
    // Hidden, not left out, so pdfBox can be used in both cases. This comes before the fit below
    // because a sizer reserves no room for a hidden window.
    pdfBox->Show(pdfOption);
    // The scans have no separators of ours.
    pdfBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // Ticking this box clears and locks the separator box. Unticking only unlocks it; an
        // earlier tick does not come back.
        if (pdfBox->GetValue()) separatorBox->SetValue(false);
        separatorBox->Enable(!pdfBox->GetValue());
    });
    sizer->Add(checkRow, 0, wxALIGN_CENTER);
    sizer->AddSpacer(15);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, U(OK_BUTTON));
    auto* cancel = new wxButton(this, wxID_CANCEL, U(CANCEL_BUTTON));
    ok->SetDefault();
#ifdef __WXOSX__
    buttons->Add(cancel);
    buttons->AddSpacer(10);
    buttons->Add(ok);
#else
    buttons->Add(ok);
    buttons->AddSpacer(10);
    buttons->Add(cancel);
#endif
    sizer->Add(buttons, 0, wxALIGN_CENTER);
    sizer->AddStretchSpacer();
    // At least the usual 350 x 200, and always large enough to show every control whole.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, 10);
    outer->SetMinSize(wxSize(350, 200));
    SetSizerAndFit(outer);
    // The fitted size becomes the smallest the reader can drag the dialog to.
    SetMinSize(GetSize());
    CentreOnParent();
}

}  // namespace pv::ui::dialogs
