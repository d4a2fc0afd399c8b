/*
 * Translates message ids through a wxWidgets catalogue that is installed at once or by the first
 * Tr call that finds a stored directory. After that one deferred installation, storing another
 * directory changes nothing.
 */
#include "core/catalogue/i18n.h"

#include <mutex>
#include <optional>

#include <wx/translation.h>

#include "core/catalogue/constants.h"

namespace pv {

bool SetUpMessageCatalogue(const std::filesystem::path& resourcesDir) {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8((resourcesDir / "locale").string()));
    auto* translations = new wxTranslations();
    wxTranslations::Set(translations);  // owns it
    translations->SetLanguage("th");
    return translations->AddCatalog(APP_NAME);
}

namespace {
std::optional<std::filesystem::path>& DeferredCatalogueDir() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}
std::once_flag deferredCatalogueOnce;
}  // namespace

void SetUpMessageCatalogueOnFirstUse(const std::filesystem::path& resourcesDir) {
    DeferredCatalogueDir() = resourcesDir;
}

std::string Tr(const char* messageId) {
    // Without a stored directory the lookup uses the translations already installed, and an id
    // with no translation comes back as it is.
    if (DeferredCatalogueDir())
        std::call_once(deferredCatalogueOnce, [] { SetUpMessageCatalogue(*DeferredCatalogueDir()); });
    return wxGetTranslation(wxString::FromUTF8(messageId)).utf8_string();
}

}  // namespace pv
