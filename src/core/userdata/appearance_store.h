// Appearance settings: small files in the configuration folder (UserDataPaths::configDir) for
// themes, fonts, the main window's rectangle and the note-panel flag. No state in memory: every
// load reads its file, every save rewrites it, and each is given the folder it works in.
// The window layer (ui/appearance.h) turns these into toolkit fonts, colours and windows.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "core/userdata/theme_palette.h"

namespace pv {

inline constexpr const char* THEME_FILE_NAME = "theme.cfg";
inline constexpr const char* NOTE_STATUS_FILE_NAME = "comment.cfg";

void SaveTheme(const std::filesystem::path& configDir, int theme, const std::string& prefix);
// The stored index as it was chosen (DESKTOP_THEME included); WHITE_THEME when none is stored.
int LoadTheme(const std::filesystem::path& configDir, const std::string& prefix);
// The palette of the stored theme, DESKTOP_THEME resolved by the desktop's preference.
ThemeColours LoadThemeColours(const std::filesystem::path& configDir, const std::string& prefix,
                              bool desktopPrefersDark = false);
std::string LoadThemeForegroundHex(const std::filesystem::path& configDir, const std::string& prefix);
std::string LoadThemeBackgroundHex(const std::filesystem::path& configDir, const std::string& prefix);
// Whether the search or the reading window's stored theme follows the desktop (then the program
// must not force the light system appearance on itself).
bool AnyThemeFollowsDesktop(const std::filesystem::path& configDir);
// The theme file of a window kind: theme.cfg with "<prefix>_" before its base name.
std::filesystem::path ThemeFile(const std::filesystem::path& configDir, const std::string& prefix);

// One stored font: "%s,%d,%d,%d,%d" of face, family, style, weight and point size.
struct FontSpec {
    std::string face;
    int family = 0;
    int style = 0;
    int weight = 0;
    int pointSize = 0;
    bool operator==(const FontSpec&) const = default;
};
std::string FormatFontLine(const FontSpec& font);
// Point sizes a stored font may have; others read as no stored font.
inline constexpr int MIN_FONT_POINT_SIZE = 4;
inline constexpr int MAX_FONT_POINT_SIZE = 200;
// A font line with exactly five fields holding a family, style and weight code of the toolkit and
// a point size in range; nothing otherwise.
std::optional<FontSpec> ParseFontLine(const std::string& line);
// The file of a font path constant with an optional edition code suffix.
std::filesystem::path FontFile(const std::filesystem::path& path, const std::string& code);
void SaveFontSpec(const FontSpec& font, const std::filesystem::path& path, const std::string& code = {});
// The stored font, or nothing when absent or malformed (the caller uses the default font).
std::optional<FontSpec> LoadFontSpec(const std::filesystem::path& path, const std::string& code = {});

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
struct Size {
    int width = 0, height = 0;
};
// The geometry record: "[[x, y, w, h], [W, H]]".
void SaveWindowRect(const Rect& rect, const Size& display, const std::filesystem::path& file);
// The usable minimum of the main window; a stored rectangle below it (or beyond the display) is
// replaced by the reset rectangle.
inline constexpr int MIN_WINDOW_WIDTH = 640;
inline constexpr int MIN_WINDOW_HEIGHT = 400;
// The stored rectangle checked against the current display (see the reset rules), or nothing.
// Whatever is returned lies on the display and is at least the usable minimum (or the display).
std::optional<Rect> LoadWindowRect(const std::filesystem::path& file, const Size& display);

bool LoadNoteStatus(const std::filesystem::path& configDir);
void SaveNoteStatus(const std::filesystem::path& configDir, bool shown);

// The search window's "open a new reading tab every time" box (new_window.cfg); off when unset.
bool LoadOpenNewWindow(const std::filesystem::path& configDir);
void SaveOpenNewWindow(const std::filesystem::path& configDir, bool open);

// The edition chosen in the search window when it last closed (edition.cfg): its code, or none.
std::optional<std::string> LoadChosenEdition(const std::filesystem::path& configDir);
void SaveChosenEdition(const std::filesystem::path& configDir, const std::string& code);

}  // namespace pv
