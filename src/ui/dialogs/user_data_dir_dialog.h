// The choice of a new user data directory, with the path field's validator.
#pragma once

#include <map>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include "ui/dialogs/page_range_dialog.h"

namespace pv::ui::dialogs {

using DialogTexts = std::map<std::string, std::string>;

// A text field that must not be empty once trimmed: otherwise the empty-field message is shown
// and the field turns pink. The text is stored untrimmed.
class DataXferPathValidator : public wxValidator {
public:
    DataXferPathValidator(std::string key, DialogTexts& texts) : key_(std::move(key)), texts_(&texts) {}
    DataXferPathValidator(const DataXferPathValidator& other) : wxValidator(), key_(other.key_), texts_(other.texts_) {
        Copy(other);
    }
    wxObject* Clone() const override { return new DataXferPathValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    std::string key_;
    DialogTexts* texts_;
};

// "โปรดเลือกตำแหน่งเก็บข้อมูลใหม่": the text "path" and the flag "copy".
class SettingUserDataDirDialog : public wxDialog {
public:
    SettingUserDataDirDialog(wxWindow* parent, DialogTexts& texts, DialogValues& values);
    wxTextCtrl* pathText = nullptr;
    wxButton* chooseButton = nullptr;
    wxCheckBox* copyCheckBox = nullptr;
    wxButton* okButton = nullptr;
};

}  // namespace pv::ui::dialogs
