// The page-range dialog of printing and saving, and the validators that move its values to and
// from a mapping of named values ("from", "to": page indexes; "sep", "pdf": flags).
#pragma once

#include <functional>
#include <map>
#include <string>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/validate.h>

namespace pv::ui::dialogs {

using DialogValues = std::map<std::string, int>;

// Marks a required field: valid, the normal window colour; not, the empty-field message, a pink
// field and the focus. Returns `valid`.
bool MarkRequiredField(wxWindow* field, bool valid, wxWindow* parent);

// A page field: shows the stored page index as its page number, lets only digits of a page that
// exists be typed, refuses an empty field on OK (message, pink field) and stores number - 1.
class DataXferPagesValidator : public wxValidator {
public:
    DataXferPagesValidator(std::string key, DialogValues& values, int pages);
    DataXferPagesValidator(const DataXferPagesValidator& other);
    wxObject* Clone() const override { return new DataXferPagesValidator(*this); }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    bool Validate(wxWindow* parent) override;
    // Whether the field with `text` takes a typed key at the caret, over the selection [from, to).
    static bool AcceptsKey(const wxString& text, int key, int pages, long from = -1, long to = -1);

    // Shows the empty-field message; tests replace it.
    static std::function<void(wxWindow*)> ShowEmptyFieldMessage;
    // Shown when a digit typed would make a page number beyond the volume's `pages`
    // (replaceable, for tests).
    static std::function<void(wxWindow*, int pages)> ShowOutOfRangeMessage;

private:
    void OnChar(wxKeyEvent& event);
    std::string key_;
    DialogValues* values_;
    int pages_;
};

// A check box: shows the stored flag (false when missing) and stores its state on OK.
class DataXferCheckboxValidator : public wxValidator {
public:
    DataXferCheckboxValidator(std::string key, DialogValues& values);
    DataXferCheckboxValidator(const DataXferCheckboxValidator& other);
    wxObject* Clone() const override { return new DataXferCheckboxValidator(*this); }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    bool Validate(wxWindow*) override { return true; }

private:
    std::string key_;
    DialogValues* values_;
};

class PageRangeDialog : public wxDialog {
public:
    PageRangeDialog(wxWindow* parent, const wxString& title, const wxString& line1, const wxString& line2, int pages,
                    DialogValues& values, bool pdfOption = false);
    wxComboBox* fromField;
    wxComboBox* toField;
    wxCheckBox* separatorBox;
    wxCheckBox* pdfBox;
};

}  // namespace pv::ui::dialogs
