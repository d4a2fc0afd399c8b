// The pop-up list under the search box that shows the words offered as a query is typed (and a
// caller's action row first): each row's text at its left, a word's count at its right, the
// chosen row marked. It never takes the focus: the keys stay with the box, and a click on a row
// only reports the row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/popupwin.h>

#include "core/userdata/theme_palette.h"
#include "ui/search/offers_view_role.h"

namespace pv::ui::search {

// The window's name, for finding it (tests).
inline constexpr const char* OFFERS_POPUP_NAME = "pothivan-word-offers";

class OffersPopup : public wxPopupWindow {
public:
    // Shown under `box` (its font, at least its width).
    explicit OffersPopup(wxWindow* box);

    // Shows `rows` under the box, `chosen` marked (-1: none), whole within the box's display:
    // above the box when there is no room below it.
    void ShowRows(const std::vector<OfferRow>& rows, int chosen);
    void Close() { Hide(); }
    // The colours of the search window's theme: a dark theme draws the list dark, the light ones
    // keep the desktop's list colours.
    void SetTheme(const ThemeColours& theme) { theme_ = theme; }

    // What each row shows: its text, and after a tab its note (tests).
    std::vector<std::string> RowTexts() const;
    int Chosen() const { return chosen_; }
    // The row at a point of the pop-up's client area; -1 when none.
    int RowAt(const wxPoint& client) const;
    // Where row `index` lies on the screen.
    wxRect RowScreenRect(int index) const;
    // A click on a row.
    std::function<void(int row)> onClick;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    struct Row {
        OfferRow::Kind kind;
        std::string text, note;
    };
    void OnPaint(wxPaintEvent& event);
    int Padding() const { return FromDIP(8); }
    int Frame() const { return 1; }  // the drawn frame around the rows

    wxWindow* box_;
    std::vector<Row> rows_;
    int chosen_ = -1;
    int rowHeight_ = 0;
    ThemeColours theme_;
};

}  // namespace pv::ui::search
