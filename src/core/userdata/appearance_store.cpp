#include "core/userdata/appearance_store.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/catalogue/constants.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"

namespace pv {

namespace {
std::optional<int> ToInt(const std::string& s) {
    std::string t = Trim(s);
    int value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) return std::nullopt;
    return value;
}

// Saves create the configuration directory (one level) when it is missing.
void Save(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directory(file.parent_path());
    WriteFileAtomically(file, content);
}
}  // namespace

std::filesystem::path ThemeFile(const std::filesystem::path& configDir, const std::string& prefix) {
    return configDir / (prefix + "_" + THEME_FILE_NAME);
}

void SaveTheme(const std::filesystem::path& configDir, int theme, const std::string& prefix) {
    Save(ThemeFile(configDir, prefix), std::to_string(theme));
}

int LoadTheme(const std::filesystem::path& configDir, const std::string& prefix) {
    auto text = ReadFileIfExists(ThemeFile(configDir, prefix));
    if (!text) return 0;
    // A value that is not a number only comes from hand-editing: treat it as theme 0.
    return ToInt(*text).value_or(0);
}

ThemeColours LoadThemeColours(const std::filesystem::path& configDir, const std::string& prefix,
                              bool desktopPrefersDark) {
    return ThemePalette(ResolveTheme(LoadTheme(configDir, prefix), desktopPrefersDark));
}

bool AnyThemeFollowsDesktop(const std::filesystem::path& configDir) {
    for (const char* prefix : {SEARCH, READ})
        if (LoadTheme(configDir, prefix) == DESKTOP_THEME) return true;
    return false;
}

std::string LoadThemeForegroundHex(const std::filesystem::path& configDir, const std::string& prefix) {
    return ThemePalette(LoadTheme(configDir, prefix)).foreground;
}

std::string LoadThemeBackgroundHex(const std::filesystem::path& configDir, const std::string& prefix) {
    return ThemePalette(LoadTheme(configDir, prefix)).background;
}

std::string FormatFontLine(const FontSpec& f) {
    return f.face + "," + std::to_string(f.family) + "," + std::to_string(f.style) + "," + std::to_string(f.weight) +
           "," + std::to_string(f.pointSize);
}

std::optional<FontSpec> ParseFontLine(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        auto comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (fields.size() != 5) return std::nullopt;
    auto family = ToInt(fields[1]), style = ToInt(fields[2]), weight = ToInt(fields[3]), size = ToInt(fields[4]);
    // Numbers that do not read as numbers, or lie outside what the toolkit takes, only come from
    // hand-editing or damage: use the default font.
    if (!family || !style || !weight || !size) return std::nullopt;
    if (*size < MIN_FONT_POINT_SIZE || *size > MAX_FONT_POINT_SIZE) return std::nullopt;
    if (*family < 70 || *family > 76) return std::nullopt;                  // default .. teletype
    if (*style != 90 && *style != 93 && *style != 94) return std::nullopt;  // normal, italic, slant
    bool oldWeight = *weight >= 90 && *weight <= 92;                        // normal, light, bold
    if (!oldWeight && (*weight < 100 || *weight > 1000 || *weight % 100 != 0)) return std::nullopt;
    return FontSpec{fields[0], *family, *style, *weight, *size};
}

std::filesystem::path FontFile(const std::filesystem::path& path, const std::string& code) {
    if (code.empty()) return path;
    auto file = path;
    file += "." + code;
    return file;
}

void SaveFontSpec(const FontSpec& font, const std::filesystem::path& path, const std::string& code) {
    Save(FontFile(path, code), FormatFontLine(font));
}

std::optional<FontSpec> LoadFontSpec(const std::filesystem::path& path, const std::string& code) {
    auto text = ReadFileIfExists(FontFile(path, code));
    if (!text) return std::nullopt;
    return ParseFontLine(*text);
}

void SaveWindowRect(const Rect& r, const Size& display, const std::filesystem::path& file) {
    Save(file, "[[" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
                   std::to_string(r.height) + "], [" + std::to_string(display.width) + ", " +
                   std::to_string(display.height) + "]]");
}

std::optional<Rect> LoadWindowRect(const std::filesystem::path& file, const Size& display) {
    auto text = ReadFileIfExists(file);
    if (!text) return std::nullopt;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_array() || j.size() != 2) return std::nullopt;
    const auto& rect = j[0];
    const auto& saved = j[1];
    if (!rect.is_array() || rect.size() != 4) return std::nullopt;
    for (const auto& v : rect)
        if (!v.is_number()) return std::nullopt;
    if (!saved.is_array() || saved.size() != 2 || !saved[0].is_number() || !saved[1].is_number()) return std::nullopt;
    const int w = display.width, h = display.height;
    // Absurd numbers (1e20) are cut down before they become whole pixels; the rules below reset them.
    auto pixels = [](const nlohmann::json& v) { return int(std::clamp(v.get<double>(), -1e6, 1e6)); };
    Rect r{pixels(rect[0]), pixels(rect[1]), pixels(rect[2]), pixels(rect[3])};
    bool sameDisplay = w > 0 && h > 0 && saved[0].get<double>() == w && saved[1].get<double>() == h;
    // A floor below which no window is usable, or the whole display when that is smaller (the
    // main window itself is never narrower than its tool panel).
    const int minWidth = std::min(MIN_WINDOW_WIDTH, w), minHeight = std::min(MIN_WINDOW_HEIGHT, h);
    bool usable = r.width >= minWidth && r.height >= minHeight && r.width <= w && r.height <= h;
    // On the same display a window of a usable size comes back at that size; one that was partly
    // off the display (a centred window reaches above y = 25, a maximised one to x = -4) is moved
    // onto it instead of being shrunk to the reset rectangle.
    if (sameDisplay && usable) {
        r.x = std::clamp(r.x, 0, w - r.width);
        r.y = std::clamp(r.y, 0, h - r.height);
        return r;
    }
    // Half the display in its middle, but never below the usable minimum.
    const int width = std::max(w / 2, minWidth), height = std::max(h / 2, minHeight);
    return Rect{(w - width) / 2, (h - height) / 2, width, height};
}

bool LoadNoteStatus(const std::filesystem::path& configDir) {
    auto text = ReadFileIfExists(configDir / NOTE_STATUS_FILE_NAME);
    return !text || Trim(*text) == "1";
}

void SaveNoteStatus(const std::filesystem::path& configDir, bool shown) {
    Save(configDir / NOTE_STATUS_FILE_NAME, shown ? "1" : "0");
}

namespace {
const char* OPEN_NEW_WINDOW_FILE_NAME = "new_window.cfg";
}  // namespace

bool LoadOpenNewWindow(const std::filesystem::path& configDir) {
    auto text = ReadFileIfExists(configDir / OPEN_NEW_WINDOW_FILE_NAME);
    return text && Trim(*text) == "1";
}

void SaveOpenNewWindow(const std::filesystem::path& configDir, bool open) {
    Save(configDir / OPEN_NEW_WINDOW_FILE_NAME, open ? "1" : "0");
}

namespace {
const char* CHOSEN_EDITION_FILE_NAME = "edition.cfg";
}  // namespace

std::optional<std::string> LoadChosenEdition(const std::filesystem::path& configDir) {
    auto text = ReadFileIfExists(configDir / CHOSEN_EDITION_FILE_NAME);
    if (!text) return std::nullopt;
    std::string code = Trim(*text);
    if (code.empty()) return std::nullopt;
    return code;
}

void SaveChosenEdition(const std::filesystem::path& configDir, const std::string& code) {
    Save(configDir / CHOSEN_EDITION_FILE_NAME, code);
}

}  // namespace pv
