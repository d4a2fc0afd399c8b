// Appearance settings in toolkit terms: fonts, theme colours, painting a window tree, and the
// main window's stored rectangle. The files themselves are handled by userdata/appearance_store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "core/userdata/appearance_store.h"
#include "ui/widgets/toolkit_look.h"

namespace pv::ui {

// Face DEFAULT_FONT, 14 points on GTK and 24 elsewhere, default family, normal style and weight.
wxFont DefaultFont();

// A stored font line as a toolkit font (the default font when it is empty or invalid), and back.
wxFont ToWxFont(const FontSpec& stored);
FontSpec ToFontSpec(const wxFont& font);

void SaveFont(const wxFont& font, const std::filesystem::path& path, const std::string& code = {});
// The stored font; the default font when the file is absent or malformed.
wxFont LoadFont(const std::filesystem::path& path, const std::string& code = {});

// The stored reading font; without one, the default font in the shipped Thai face, so that a
// page of Pali is legible before the user has chosen a font.
wxFont LoadReadingFont(const std::filesystem::path& path, const std::string& code = {});

// The palette of the stored theme of the prefix in the configuration folder configDir, the
// "follow the desktop" choice resolved by DesktopPrefersDark.
ThemeColours ThemeOf(const std::filesystem::path& configDir, const std::string& prefix);

// The stored theme of the prefix in the configuration folder configDir.
wxColour LoadThemeForegroundColour(const std::filesystem::path& configDir, const std::string& prefix);
wxColour LoadThemeBackgroundColour(const std::filesystem::path& configDir, const std::string& prefix);
// Paints the window and every window inside it in the stored theme of the prefix.
void ApplyTheme(wxWindow* window, const std::filesystem::path& configDir, const std::string& prefix);
// After ApplyTheme, a tool bar (or a pane of controls) in a dark theme: the theme's chrome around
// its controls, its fields on the page's ground. The toolkit's frames and borders, drawn for its
// own dark ground, vanish on the page's darker one. The light themes leave it as ApplyTheme did.
void ApplyChrome(wxWindow* bar, const std::filesystem::path& configDir, const std::string& prefix);

// Size of the primary display.
wxSize PrimaryDisplaySize();
void SaveWindowPosition(wxWindow* view, const std::filesystem::path& file);
std::optional<wxRect> LoadWindowPosition(const std::filesystem::path& file);

}  // namespace pv::ui
