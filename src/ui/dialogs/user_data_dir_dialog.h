// The choice of a new user data directory, and the dialog field validators that move values
// between a dialog's controls and a mapping of named values.
#pragma once

#include <map>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

namespace pv::ui {

// Named values of a dialog: texts and ticks.
struct DataXferValues {
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> flags;
};

// A text field that must not be empty once trimmed: the field turns pink and the message
// "ช่องนี้ไม่สามารถเว้นว่างได้" is shown. The text is taken untrimmed.
class DataXferPathValidator : public wxValidator {
public:
    DataXferPathValidator(DataXferValues& values, std::string key) : values_(values), key_(std::move(key)) {}
    wxObject* Clone() const override { return new DataXferPathValidator(values_, key_); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    DataXferValues& values_;
    std::string key_;
};

class DataXferCheckboxValidator : public wxValidator {
public:
    DataXferCheckboxValidator(DataXferValues& values, std::string key) : values_(values), key_(std::move(key)) {}
    wxObject* Clone() const override { return new DataXferCheckboxValidator(values_, key_); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    DataXferValues& values_;
    std::string key_;
};

// "โปรดเลือกตำแหน่งเก็บข้อมูลใหม่": values "path" (text) and "copy" (tick).
class SettingUserDataDirDialog : public wxDialog {
public:
    SettingUserDataDirDialog(wxWindow* parent, DataXferValues& values);
    wxTextCtrl* PathText = nullptr;
    wxButton* ChooseButton = nullptr;
    wxCheckBox* CopyCheckBox = nullptr;
    wxButton* OkButton = nullptr;
};

}  // namespace pv::ui
