/*
 * Lays out, places and paints the list by hand, without child controls. ShowRows copies the rows,
 * measures them and picks a side of the box; OnPaint then draws from the stored rows, row height
 * and theme. RowAt and RowScreenRect rest on the same row height and one-pixel frame, so a change
 * to the painted geometry must reach them too.
 */
#include "ui/search/offers_popup.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/settings.h>

#include "ui/texts.h"

namespace pv::ui::search {

OffersPopup::OffersPopup(wxWindow* box) : wxPopupWindow(box, wxBORDER_NONE), box_(box) {
    SetName(OFFERS_POPUP_NAME);
    // wxAutoBufferedPaintDC needs this style, and OnPaint fills the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(box->GetFont());
    Bind(wxEVT_PAINT, &OffersPopup::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        const int row = RowAt(e.GetPosition());
        if (row >= 0 && onClick) onClick(row);
    });
}

void OffersPopup::ShowRows(const std::vector<OfferRow>& rows, int chosen) {
    rows_.clear();
    for (const auto& row : rows) rows_.push_back({row.kind, row.text, row.note});
    chosen_ = chosen;
    SetFont(box_->GetFont());  // the box's font follows the reader's choice

    // Each row as high as the font's line, as wide as the widest text and note, at least the box.
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    rowHeight_ = dc.GetCharHeight() + FromDIP(8);
    int widest = 0;
    for (const auto& row : rows_) {
        // A padding on each side of the text; a note adds its width and a gap of three paddings.
        // With a padding of 8, a text of 60 and a note of 30 need 60 + 16 + 30 + 24 = 130.
        int width = dc.GetTextExtent(U(row.text)).x + 2 * Padding();
        if (!row.note.empty()) width += dc.GetTextExtent(U(row.note)).x + 3 * Padding();
        widest = std::max(widest, width);
    }
    const wxRect boxRect = box_->GetScreenRect();
    const int found = wxDisplay::GetFromWindow(box_);
    // A box that lies on no display falls back to display 0, as wxNOT_FOUND is no valid index.
    const wxRect area = wxDisplay(found == wxNOT_FOUND ? 0u : unsigned(found)).GetClientArea();
    const wxSize border(2 * Frame(), 2 * Frame());
    const int width = std::min(std::max(widest, boxRect.width) + border.x, area.width);
    const int below = area.GetBottom() - boxRect.GetBottom();
    const int above = boxRect.GetTop() - area.GetTop();
    const int wanted = int(rows_.size()) * rowHeight_ + border.y;
    // With 262 wanted, 200 below and 500 above, the list goes above at full height; with only 100
    // above it stays below, limited to 200. The height never falls under one row.
    const bool under = below >= wanted || below >= above;
    const int height = std::min(wanted, std::max(rowHeight_ + border.y, under ? below : above));
    // The left edges line up unless the list would pass the display's right edge: with an area
    // from 0 to 1919, a list 400 wide for a box at 1700 starts at 1520.
    wxPoint at(std::max(area.GetLeft(), std::min(boxRect.GetLeft(), area.GetRight() + 1 - width)),
               under ? boxRect.GetBottom() + 1 : boxRect.GetTop() - height);
    const wxRect place(at, wxSize(width, height));
    // Moving only the choice keeps the rectangle, so a repaint is enough and the window is not
    // hidden and shown again for an arrow key.
    if (IsShown() && GetScreenRect() == place) {
        Refresh();
        return;
    }
    // As the word pop-up: GTK does not always move a shown pop-up that changes its size at the
    // same time, so it is hidden, placed and sized in one step, shown, and moved again.
    Hide();
    SetSize(place);
    Show();
    // The one-pixel step makes the second Move a real change of position rather than a move to
    // where the window already is.
    Move(at + wxPoint(1, 0));
    Move(at);
    Refresh();
}

std::vector<std::string> OffersPopup::RowTexts() const {
    std::vector<std::string> texts;
    for (const auto& row : rows_) texts.push_back(row.note.empty() ? row.text : row.text + "\t" + row.note);
    return texts;
}

// Before the first ShowRows the row height is 0, and the first test keeps it from being a divisor.
// The top frame line counts as row 0, since -1 divided by the row height truncates to 0.
int OffersPopup::RowAt(const wxPoint& client) const {
    if (rowHeight_ <= 0 || client.y < 0 || client.x < 0 || client.x >= GetClientSize().x) return -1;
    const int row = (client.y - Frame()) / rowHeight_;
    return row < int(rows_.size()) ? row : -1;
}

wxRect OffersPopup::RowScreenRect(int index) const {
    return wxRect(ClientToScreen(wxPoint(Frame(), Frame() + index * rowHeight_)),
                  wxSize(GetClientSize().x - 2 * Frame(), rowHeight_));
}

void OffersPopup::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const bool dark = theme_.dark;
    auto colour = [](const std::string& hex) { return wxColour(U(hex)); };
    const wxColour background = dark ? colour(theme_.popup) : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    const wxColour text = dark ? colour(theme_.foreground) : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    const wxColour chosenGround =
        dark ? colour(theme_.selectedGround) : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour chosenText =
        dark ? colour(theme_.selectedText) : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxColour note = dark ? colour(theme_.muted) : wxColour(120, 120, 120);
    const wxColour line = dark ? wxColour(80, 83, 89) : wxColour(200, 200, 200);
    const wxColour frame = dark ? wxColour(110, 114, 120) : wxColour(150, 150, 150);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    wxFont plain = GetFont(), bold = GetFont().Bold();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        const wxRect rect(Frame(), Frame() + int(i) * rowHeight_, size.x - 2 * Frame(), rowHeight_);
        const bool chosen = int(i) == chosen_;
        if (chosen) {
            dc.SetBrush(wxBrush(chosenGround));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(rect);
        }
        const wxColour ink = chosen ? chosenText : text;
        // An action stands apart from the words: bold, a line under it.
        dc.SetFont(row.kind == OfferRow::Kind::Action ? bold : plain);
        dc.SetTextForeground(ink);
        // Centred by the font just set; the note reuses this height so that both stand level.
        const int y = rect.y + (rowHeight_ - dc.GetCharHeight()) / 2;
        dc.DrawText(U(row.text), rect.x + Padding(), y);
        if (!row.note.empty()) {
            dc.SetFont(plain);
            dc.SetTextForeground(chosen ? ink : note);
            const int width = dc.GetTextExtent(U(row.note)).x;
            dc.DrawText(U(row.note), rect.GetRight() - Padding() - width, y);
        }
        // The last row needs no line, as the frame closes the list there.
        if (row.kind == OfferRow::Kind::Action && i + 1 < rows_.size()) {
            dc.SetPen(wxPen(line));
            dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight(), rect.GetBottom());
        }
    }
    // Its own frame: the list stands out from a white result page under it.
    dc.SetPen(wxPen(frame));
    // Without a fill, and drawn last, the rectangle leaves the rows visible and lies over their
    // edges.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
}

}  // namespace pv::ui::search
