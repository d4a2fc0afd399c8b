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
// The deferred catalogue is read straight from its file: the toolkit's lookup by language would
// first build its table of every language it knows, more work than the rest of a short command.
// Kept for the life of the process (the toolkit does not export the catalogue's destructor).
const wxMsgCatalog* deferredCatalogue = nullptr;
}  // namespace

void SetUpMessageCatalogueOnFirstUse(const std::filesystem::path& resourcesDir) {
    DeferredCatalogueDir() = resourcesDir;
}

std::string Tr(const char* messageId) {
    const wxString id = wxString::FromUTF8(messageId);
    if (DeferredCatalogueDir()) {
        std::call_once(deferredCatalogueOnce, [] {
            const auto file =
                *DeferredCatalogueDir() / "locale" / "th" / "LC_MESSAGES" / (std::string(APP_NAME) + ".mo");
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec))
                deferredCatalogue = wxMsgCatalog::CreateFromFile(wxString::FromUTF8(file.string()), APP_NAME);
        });
        if (deferredCatalogue)
            if (const wxString* text = deferredCatalogue->GetString(id)) return text->utf8_string();
    }
    return wxGetTranslation(id).utf8_string();
}

}  // namespace pv
