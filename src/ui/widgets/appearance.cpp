/*
 * Translates between stored appearance settings and toolkit objects, and paints window trees with
 * the result. Fonts and the window rectangle pass through plain structs that the store reads and
 * writes, with fallbacks applied here when nothing usable comes back. Colours start in ThemeOf,
 * which settles the palette for a prefix; ApplyTheme and ApplyChrome then hand its colours to the
 * recursive Paint. ApplyChrome works over what ApplyTheme painted, so it has to come second.
 */
#include "ui/widgets/appearance.h"

#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/userdata/appearance_store.h"
#include "ui/texts.h"
#include "ui/widgets/images.h"
#include "ui/widgets/toolkit_look.h"
#include "ui/widgets/tree_buttons.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui {

wxFont DefaultFont() {
#ifdef __WXGTK__
    const int size = 14;
#else
    const int size = 24;
#endif
    return wxFont(size, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, U(DEFAULT_FONT));
}

wxFont ToWxFont(const FontSpec& stored) {
    // The stored numbers are cast to toolkit enums unchecked, so an empty face or a size below 1
    // is turned away before a font is built from them.
    if (stored.face.empty() || stored.pointSize < 1) return DefaultFont();
    wxFont font(stored.pointSize, wxFontFamily(stored.family), wxFontStyle(stored.style), wxFontWeight(stored.weight),
                false, U(stored.face));
    return font.IsOk() ? font : DefaultFont();
}

FontSpec ToFontSpec(const wxFont& font) {
    // The values are given by position and four of them are plain ints: a swapped pair would still
    // compile and store a wrong font.
    return {S(font.GetFaceName()), int(font.GetFamily()), int(font.GetStyle()), int(font.GetWeight()),
            font.GetPointSize()};
}

void SaveFont(const wxFont& font, const std::filesystem::path& path, const std::string& code) {
    SaveFontSpec(ToFontSpec(font), path, code);
}

wxFont LoadFont(const std::filesystem::path& path, const std::string& code) {
    auto stored = LoadFontSpec(path, code);
    return stored ? ToWxFont(*stored) : DefaultFont();
}

wxFont LoadReadingFont(const std::filesystem::path& path, const std::string& code) {
    // Any stored entry wins, even one that ToWxFont has to replace by the default font; the
    // shipped face is tried only when nothing was loaded.
    if (auto stored = LoadFontSpec(path, code)) return ToWxFont(*stored);
    wxFont font = DefaultFont();
    // Tried on a copy, because SetFaceName invalidates the font when the face is not installed;
    // the untouched default is then returned.
    wxFont shipped = font;
    if (shipped.SetFaceName(U(SHIPPED_THAI_FACE))) return shipped;
    return font;
}

ThemeColours ThemeOf(const std::filesystem::path& configDir, const std::string& prefix) {
    // The desktop is asked only for the choice that follows it (the toolkit answers only once
    // its window system is up).
    const int stored = LoadTheme(configDir, prefix);
    return ThemePalette(ResolveTheme(stored, stored == DESKTOP_THEME && DesktopPrefersDark()));
}

wxColour LoadThemeForegroundColour(const std::filesystem::path& configDir, const std::string& prefix) {
    return wxColour(U(ThemeOf(configDir, prefix).foreground));
}

wxColour LoadThemeBackgroundColour(const std::filesystem::path& configDir, const std::string& prefix) {
    return wxColour(U(ThemeOf(configDir, prefix).background));
}

namespace {
// Walks the whole tree, since a notebook may sit at any depth and its pages may hold further ones.
void RecolourTabStrips(wxWindow* window) {
    if (auto* notebook = dynamic_cast<wxAuiNotebook*>(window)) {
        if (auto* art = notebook->GetArtProvider()) art->UpdateColoursFromSystem();
        notebook->Refresh();
    }
    for (wxWindow* child : window->GetChildren()) RecolourTabStrips(child);
}

// Colours the window first, then whatever its kind draws by itself, then its children. The window
// colours alone do not reach styled text, an HTML page's ground, tree buttons or glyph images,
// hence the branches.
void Paint(wxWindow* window, const wxColour& fg, const wxColour& bg) {
    window->SetBackgroundColour(bg);
    window->SetForegroundColour(fg);
    if (auto* rich = dynamic_cast<wxRichTextCtrl*>(window)) {
        wxRichTextAttr attr;
        attr.SetTextColour(fg);
        attr.SetBackgroundColour(bg);
        attr.SetFont(rich->GetFont());
        // The default style covers text added later, SetStyle the text already there; with only
        // one of them old and new text would differ in colour.
        rich->SetDefaultStyle(attr);
        rich->SetStyle(0, rich->GetLastPosition(), attr);
    } else if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
        wxTextAttr attr(fg, bg, text->GetFont());
        text->SetDefaultStyle(attr);
        text->SetStyle(0, text->GetLastPosition(), attr);
    } else if (auto* html = dynamic_cast<wxHtmlWindow*>(window)) {
        html->SetHTMLBackgroundColour(bg);
    } else if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) {
        FitTreeButtons(tree, fg, bg);
    } else if (IsGlyphButton(window)) {
        // The static cast holds because IsGlyphButton has already checked the type.
        InkGlyphs(static_cast<wxBitmapButton*>(window), fg, bg);
    }
    for (wxWindow* child : window->GetChildren()) Paint(child, fg, bg);
    window->Refresh();
}
}  // namespace

void ApplyTheme(wxWindow* window, const std::filesystem::path& configDir, const std::string& prefix) {
    // The tab strip, the menus and the dialogs are shared by both kinds of window: dark when
    // either is.
    // The tab strip's colours are taken from the toolkit when it is made: again when it changed.
    if (UseDarkToolkit(ThemeOf(configDir, SEARCH).dark || ThemeOf(configDir, READ).dark))
        if (wxWindow* top = wxGetTopLevelParent(window)) RecolourTabStrips(top);
    // The window itself follows only its own prefix: with a dark reading theme and a light search
    // theme, a search window is still painted light under the dark toolkit.
    wxColour bg = LoadThemeBackgroundColour(configDir, prefix);
    wxColour fg = LoadThemeForegroundColour(configDir, prefix);
    Paint(window, fg, bg);
}

namespace {
// Where text is typed or chosen: on the page's ground, standing out from the bar around it.
bool IsField(wxWindow* window) {
    return dynamic_cast<wxTextCtrl*>(window) || dynamic_cast<wxSearchCtrl*>(window) ||
           dynamic_cast<wxComboBox*>(window) || dynamic_cast<wxListBox*>(window) || dynamic_cast<wxTreeCtrl*>(window) ||
           dynamic_cast<wxListCtrl*>(window);
}

// Looks for the outermost fields below the window, which is not tested itself. A field is handed
// to Paint, which covers its inner windows too, so the search stops there; other windows are
// passed through unpainted.
void PaintFields(wxWindow* window, const wxColour& fg, const wxColour& page) {
    for (wxWindow* child : window->GetChildren()) {
        if (IsField(child))
            Paint(child, fg, page);
        else
            PaintFields(child, fg, page);
    }
}
}  // namespace

void ApplyChrome(wxWindow* bar, const std::filesystem::path& configDir, const std::string& prefix) {
    const ThemeColours theme = ThemeOf(configDir, prefix);
    if (!theme.dark) return;
    const wxColour fg(U(theme.foreground));
    // The order matters: this pass gives the chrome to everything in the bar, fields included, and
    // the next puts the fields back on the page's ground. Reversed, the chrome would cover them.
    Paint(bar, fg, wxColour(U(theme.chrome)));
    PaintFields(bar, fg, wxColour(U(theme.background)));
}

// The cast selects the constructor that takes a display index; a bare 0 could equally mean a null
// window pointer and would be ambiguous.
wxSize PrimaryDisplaySize() { return wxDisplay(static_cast<unsigned>(0)).GetGeometry().GetSize(); }

void SaveWindowPosition(wxWindow* view, const std::filesystem::path& file) {
    wxRect r = view->GetScreenRect();
    wxSize d = PrimaryDisplaySize();
    // The rectangle is in screen coordinates and travels with the display's size; loading passes
    // the size current at that time.
    SaveWindowRect(Rect{r.x, r.y, r.width, r.height}, Size{d.x, d.y}, file);
}

std::optional<wxRect> LoadWindowPosition(const std::filesystem::path& file) {
    wxSize d = PrimaryDisplaySize();
    auto r = LoadWindowRect(file, Size{d.x, d.y});
    // Without a usable rectangle the caller gets nothing and has to choose its own placement.
    if (!r) return std::nullopt;
    return wxRect(r->x, r->y, r->width, r->height);
}

}  // namespace pv::ui
