// The message catalogue: gettext domain APP_NAME, language "th", under resourcesDir/locale.
#pragma once

#include <filesystem>
#include <string>

namespace pv {

// Installs the translations; when the catalogue is missing, message ids show as they are.
// Returns whether the catalogue was found.
bool SetUpMessageCatalogue(const std::filesystem::path& resourcesDir);

// Installs them when Tr is first called: a tool that may print no message text does not pay for
// the catalogue (and the toolkit's table of languages it builds) at its start.
void SetUpMessageCatalogueOnFirstUse(const std::filesystem::path& resourcesDir);

// The display text of a message id (UTF-8).
std::string Tr(const char* messageId);

}  // namespace pv
