// The "DPD" tab of the Pali–English dictionary window: the word look-up's definitions of the
// search box's text (any inflected form, in Thai script or romanised), beside the entry.
#pragma once

#include <string>

#include <wx/html/htmlwin.h>
#include <wx/notebook.h>
#include <wx/splitter.h>

#include "core/userdata/theme_palette.h"

namespace pv::ui::dict {

class DpdTab : public wxHtmlWindow {
public:
    DpdTab(wxNotebook* notebook, std::size_t page, ThemeColours theme);
    // Looks the text up and shows the answer; with `bringForward` (the entry found nothing) the
    // tab is chosen when the look-up found something.
    void ShowWord(const std::string& text, bool bringForward);
    const std::string& Html() const { return html_; }
    bool Found() const { return found_; }

private:
    wxNotebook* notebook_;
    std::size_t page_;
    ThemeColours theme_;
    std::string html_;
    bool found_ = false;
};

// Puts the splitter's right pane into a notebook as the tab "คำแปล" and adds the "DPD" tab.
// The tab's page is in `theme`.
DpdTab* AddDpdTab(wxSplitterWindow* splitter, const ThemeColours& theme);

}  // namespace pv::ui::dict
