/*
 * Asks for a folder and whether to copy the data there, handing both back through two maps of the
 * caller: text for the path, an integer flag for the check box. The validators fill the controls
 * as the dialog opens and write to the maps only after OK has passed validation, so Cancel leaves
 * both maps as they were. The dialog itself moves no data.
 */
#include "ui/dialogs/user_data_dir_dialog.h"

#include <wx/dirdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "ui/dialogs/dialogs_texts.h"
#include "ui/texts.h"
#include "ui/widgets/keyboard.h"

namespace pv::ui::dialogs {

namespace {}  // namespace

bool DataXferPathValidator::Validate(wxWindow* parent) {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!field) return false;
    wxString text = field->GetValue();
    // Trim changes the string it is called on, here a local copy, so the field keeps its spaces. A
    // path of blanks alone counts as empty.
    return MarkRequiredField(field, !text.Trim(true).Trim(false).IsEmpty(), parent);
}

bool DataXferPathValidator::TransferToWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!field) return false;
    auto stored = texts_->find(key_);
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing. A missing key empties it.
    field->ChangeValue(stored == texts_->end() ? wxString() : U(stored->second));
    return true;
}

bool DataXferPathValidator::TransferFromWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!field) return false;
    (*texts_)[key_] = S(field->GetValue());
    return true;
}

SettingUserDataDirDialog::SettingUserDataDirDialog(wxWindow* parent, DialogTexts& texts, DialogValues& values)
    : wxDialog(parent, wxID_ANY, U(CHOOSE_DATA_FOLDER_TITLE), wxDefaultPosition, wxSize(600, 150)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The control clones the validator it is given, so a temporary is enough.
    pathText =
        new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(500, -1), 0, DataXferPathValidator("path", texts));
    chooseButton = new wxButton(this, wxID_ANY, U(CHOOSE_LABEL));
    row->Add(pathText, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(chooseButton, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxALL, 10);
    copyCheckBox = new wxCheckBox(this, wxID_ANY, U(COPY_DATA_TO_NEW_FOLDER), wxDefaultPosition, wxDefaultSize, 0,
                                  DataXferCheckboxValidator("copy", values));
    sizer->Add(copyCheckBox, 0, wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = new wxButton(this, wxID_OK, U(OK_BUTTON));
    auto* cancel = new wxButton(this, wxID_CANCEL, U(CANCEL_BUTTON));
    okButton->SetDefault();
#ifdef __WXOSX__
    buttons->Add(cancel, 0, wxALL, 5);
    buttons->Add(okButton, 0, wxALL, 5);
#else
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(cancel, 0, wxALL, 5);
#endif
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxTOP, 5);
    SetSizer(sizer);
    chooseButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The chooser starts from the path now in the field, typed or chosen before.
        wxDirDialog chooser(this, "Choose a directory:", pathText->GetValue(),
                            wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        // Cancelling the chooser leaves the path as it was.
        if (ShowModalOnScreen(chooser) == wxID_OK) pathText->SetValue(chooser.GetPath());
    });
    Centre();
}

}  // namespace pv::ui::dialogs
