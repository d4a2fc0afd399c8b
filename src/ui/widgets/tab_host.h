// What a window shown as a tab of the main window may ask of the main window: the tabs reach it
// through this, not by casting their parent to the main window's class.
#pragma once

namespace pv::ui {

class TabHost {
public:
    virtual ~TabHost() = default;
    // The progress gauge of the status bar, 0-100.
    virtual void ShowProgress(int percent) = 0;
};

}  // namespace pv::ui
