// Whether the word pop-up of the reading panels opens on a click or when the pointer rests on a
// word; a small file of the configuration folder (the appearance settings' folder).
#pragma once

#include <filesystem>

namespace pv {

enum class WordPopupTrigger { Click, Hover };

inline constexpr const char* WORD_POPUP_FILE_NAME = "word_popup.cfg";

// Click when the file is missing or holds anything but "hover".
WordPopupTrigger LoadWordPopupTrigger(const std::filesystem::path& configDir);
// Throws std::runtime_error when the file cannot be written.
void SaveWordPopupTrigger(const std::filesystem::path& configDir, WordPopupTrigger trigger);

}  // namespace pv
