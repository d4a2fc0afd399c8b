/*
 * Keeps the trigger of the word pop-up as a single word, hover or click, in a file of the
 * configuration folder.
 */
#include "core/userdata/word_popup_setting.h"

#include "core/userdata/appearance_store.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"

namespace pv {

WordPopupTrigger LoadWordPopupTrigger(const std::filesystem::path& configDir) {
    auto text = ReadFileIfExists(configDir / WORD_POPUP_FILE_NAME);
    // Trim lets a trailing newline pass, but case counts: "Hover" gives Click.
    return text && Trim(*text) == "hover" ? WordPopupTrigger::Hover : WordPopupTrigger::Click;
}

void SaveWordPopupTrigger(const std::filesystem::path& configDir, WordPopupTrigger trigger) {
    const auto file = configDir / WORD_POPUP_FILE_NAME;
    std::filesystem::create_directories(file.parent_path());
    WriteFileAtomically(file, trigger == WordPopupTrigger::Hover ? "hover" : "click");
}

}  // namespace pv
