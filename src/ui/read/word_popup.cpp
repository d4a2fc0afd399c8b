#include "ui/read/word_popup.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/html/htmlwin.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>

#include "core/catalogue/constants.h"
#include "core/userdata/word_popup_setting.h"
#include "ui/dict/word_definitions.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"

namespace pv::ui::read {

namespace {

constexpr int POPUP_WIDTH = 440, POPUP_MAX_HEIGHT = 340, HOVER_DELAY_MS = 450;

bool IsWordChar(char32_t c) {
    if (c >= 0x0E01 && c <= 0x0E3A) return c != 0x0E2F;  // not ฯ
    if (c >= 0x0E40 && c <= 0x0E4E) return c != 0x0E46;  // not ๆ
    if (c >= 0xF700 && c <= 0xF71A) return true;         // Pali glyph forms
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    if (c >= 0x1E00 && c <= 0x1EFF) return true;
    // A quoted "ti" is joined to its word: sutan”ti.
    return std::u32string_view(U"'’”\"").find(c) != std::u32string_view::npos;
}

}  // namespace

std::pair<long, long> WordAround(const std::u32string& text, long at) {
    const long size = long(text.size());
    if (at < 0 || at > size) return {0, 0};
    if (at == size || !IsWordChar(text[std::size_t(at)])) {
        if (at == 0 || !IsWordChar(text[std::size_t(at - 1)])) return {at, at};
        --at;  // just after the word's last letter
    }
    long begin = at, end = at + 1;
    while (begin > 0 && IsWordChar(text[std::size_t(begin - 1)])) --begin;
    while (end < size && IsWordChar(text[std::size_t(end)])) ++end;
    return {begin, end};
}

std::string WordPopupHtml(const std::string& word, const std::vector<pv::dict::WordDefinition>& found,
                          const std::string& problem, bool hover, const ThemeColours& theme) {
    ThemeColours page = theme;
    page.background = theme.popup;
    std::string html = "<html>" + BodyTag(page) + dict::DefinitionsHtml(word, found, problem, page);
    // The light themes keep the foot's grey of old.
    html += "<hr><font size=\"-1\" color=\"" + (theme.dark ? theme.muted : std::string("#666666")) + "\">";
    html += POPUP_FOOTER_HTML;
    html += hover ? TRIGGER_HOVER_HTML : TRIGGER_CLICK_HTML;
    html += "</font></body></html>";
    return html;
}

WordPopup::WordPopup(wxWindow* parent, std::filesystem::path configDir)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), configDir_(std::move(configDir)) {
    SetName(WORD_POPUP_NAME);
    view_ = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO);
    view_->SetStandardFonts(13);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    // The links of the footer choose what opens the pop-up.
    view_->Bind(wxEVT_HTML_LINK_CLICKED, [this](wxHtmlLinkEvent& e) {
        const wxString href = e.GetLinkInfo().GetHref();
        if (!href.StartsWith("trigger:")) return;
        try {
            SaveWordPopupTrigger(configDir_,
                                 href == "trigger:hover" ? WordPopupTrigger::Hover : WordPopupTrigger::Click);
        } catch (const std::exception&) {
            return;  // the setting stays as it was; the footer shows it
        }
        Render();
    });
}

void WordPopup::ShowWord(const std::string& word, const wxPoint& screen, int lineHeight, const wxRect& within) {
    pv::dict::WordLookup& lookup = dict::SharedWordLookup();
    std::vector<pv::dict::WordDefinition> found;
    std::string problem = lookup.Problem();
    try {
        if (problem.empty()) found = lookup.LookUp(word);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // GTK does not always move a shown pop-up that changes its size at the same time: it is
    // hidden, sized, placed and shown again.
    Hide();
    word_ = pv::dict::Clean(word).word;
    found_ = std::move(found);
    problem_ = std::move(problem);
    const int width = FromDIP(POPUP_WIDTH);
    view_->SetSize(width, FromDIP(100));
    Render();
    int height = FromDIP(60);
    if (auto* cell = view_->GetInternalRepresentation()) height = cell->GetHeight() + FromDIP(6);
    height = std::min(height, FromDIP(POPUP_MAX_HEIGHT));

    // Beside the word, within the page: below its line, or above it when there is more room
    // there, shortened (it scrolls) to the room there is; moved left to stay on the screen.
    // Placed and sized in one step (GTK may drop a move that comes apart from a resize).
    const wxSize border = GetSize() - GetClientSize();
    const int display = wxDisplay::GetFromPoint(screen);
    wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry();
    if (!within.IsEmpty() && area.Intersects(within)) area = area.Intersect(within);
    const int gap = FromDIP(4);
    const int below = area.GetBottom() - (screen.y + lineHeight / 2 + gap);
    const int above = (screen.y - lineHeight / 2 - gap) - area.GetTop();
    const bool under = below >= height + border.y || below >= above;
    const int room = std::max(FromDIP(60), under ? below : above);
    const wxSize size(width + border.x, std::min(height + border.y, room));
    wxPoint at(screen.x - FromDIP(12),
               under ? screen.y + lineHeight / 2 + gap : screen.y - lineHeight / 2 - gap - size.y);
    at.x = std::max(area.GetLeft(), std::min(at.x, area.GetRight() - size.x));
    SetSize(wxRect(at, size));
    Layout();
    Show();
    // Again once shown: GTK may keep a shown pop-up where it was, and the toolkit skips a move to
    // the position it believes the window has.
    Move(at + wxPoint(1, 0));
    Move(at);
}

void WordPopup::Close() { Hide(); }

void WordPopup::Render() {
    const ThemeColours theme = ThemeOf(configDir_, READ);
    view_->SetHTMLBackgroundColour(wxColour(U(theme.popup)));
    html_ = WordPopupHtml(word_, found_, problem_, LoadWordPopupTrigger(configDir_) == WordPopupTrigger::Hover, theme);
    view_->SetPage(U(html_));
}

namespace {

// Closes the pop-up on a mouse press anywhere but on the body or the pop-up (installed only while
// the pop-up shows).
class ClickElsewhere : public wxEventFilter {
public:
    ClickElsewhere(wxWindow* body, WordPopup* popup) : body_(body), popup_(popup) {}
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN) return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        for (wxWindow* w = window; w; w = w->GetParent())
            if (w == body_ || w == popup_) return Event_Skip;
        popup_->Close();
        return Event_Skip;
    }

private:
    wxWindow* body_;
    WordPopup* popup_;
};

class WordPopupController {
public:
    WordPopupController(wxRichTextCtrl* body, std::filesystem::path configDir)
        : body_(body), configDir_(std::move(configDir)) {
        body_->Bind(wxEVT_LEFT_UP, &WordPopupController::OnLeftUp, this);
        body_->Bind(wxEVT_MOTION, &WordPopupController::OnMotion, this);
        body_->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
            e.Skip();
            timer_.Stop();
        });
        body_->Bind(wxEVT_KEY_DOWN, &WordPopupController::OnKey, this);
        body_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            // Focus moving to another window of ours, or to another program, closes it.
            if (Shown() && e.GetWindow() != popup_) Close();
        });
        for (auto type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN})
            body_->Bind(type, [this](wxScrollWinEvent& e) {
                e.Skip();
                Close();
            });
        body_->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            e.Skip();
            Close();
        });
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowAt(hoverAt_); });
        body_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            e.Skip();
            if (e.GetEventObject() == body_) delete this;
        });
    }
    ~WordPopupController() {
        timer_.Stop();
        RemoveFilter();
        // The pop-up is the body's child: the body destroys it, after its own destroy event has
        // deleted this, so the pop-up must not tell this of its end then.
        if (popup_) popup_->Unbind(wxEVT_DESTROY, &WordPopupController::OnPopupDestroyed, this);
    }

private:
    bool Shown() const { return popup_ && popup_->IsShown(); }

    void OnPopupDestroyed(wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() == popup_) popup_ = nullptr;
    }

    void Close() {
        RemoveFilter();
        if (popup_) popup_->Close();
    }

    void RemoveFilter() {
        if (filter_) {
            wxEvtHandler::RemoveFilter(filter_.get());
            filter_.reset();
        }
    }

    void OnLeftUp(wxMouseEvent& e) {
        e.Skip();
        long from = 0, to = 0;
        body_->GetSelection(&from, &to);
        if (to > from) {  // a dragged selection is for the dictionaries, not a click on a word
            Close();
            return;
        }
        ShowAt(e.GetPosition());
    }

    void OnMotion(wxMouseEvent& e) {
        e.Skip();
        if (e.Dragging() || LoadWordPopupTrigger(configDir_) != WordPopupTrigger::Hover) return;
        hoverAt_ = e.GetPosition();
        timer_.StartOnce(HOVER_DELAY_MS);
    }

    void OnKey(wxKeyEvent& e) {
        // Keys stay with the page; the pop-up only closes. Escape closes it and goes no further.
        if (!Shown()) {
            e.Skip();
            return;
        }
        Close();
        if (e.GetKeyCode() != WXK_ESCAPE) e.Skip();
    }

    void ShowAt(const wxPoint& client) {
        long position = 0;
        if (body_->HitTest(client, &position) != wxTE_HT_ON_TEXT) {
            Close();
            return;
        }
        // The text around the position: a word is far shorter than this.
        constexpr long AROUND = 96;
        const long from = std::max(0L, position - AROUND), to = std::min(body_->GetLastPosition(), position + AROUND);
        const std::wstring wide = body_->GetRange(from, to).ToStdWstring();
        const std::u32string text(wide.begin(), wide.end());
        auto [begin, end] = WordAround(text, position - from);
        if (begin == end) {
            Close();
            return;
        }
        std::u32string word = text.substr(std::size_t(begin), std::size_t(end - begin));
        std::wstring w(word.begin(), word.end());
        if (!popup_) {
            popup_ = new WordPopup(body_, configDir_);
            popup_->Bind(wxEVT_DESTROY, &WordPopupController::OnPopupDestroyed, this);
        }
        popup_->ShowWord(S(wxString(w)), body_->ClientToScreen(client), body_->GetCharHeight(), body_->GetScreenRect());
        if (!filter_) {
            filter_ = std::make_unique<ClickElsewhere>(body_, popup_);
            wxEvtHandler::AddFilter(filter_.get());
        }
    }

    wxRichTextCtrl* body_;
    std::filesystem::path configDir_;
    WordPopup* popup_ = nullptr;
    wxTimer timer_;
    wxPoint hoverAt_;
    std::unique_ptr<ClickElsewhere> filter_;
};

}  // namespace

void AttachWordPopup(wxRichTextCtrl* body, const std::filesystem::path& configDir) {
    new WordPopupController(body, configDir);
}

}  // namespace pv::ui::read
