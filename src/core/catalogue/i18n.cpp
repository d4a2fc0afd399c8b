#include "catalogue/i18n.h"

#include <wx/translation.h>

#include "catalogue/constants.h"

namespace pv {

bool SetUpMessageCatalogue(const std::filesystem::path& resourcesDir) {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8((resourcesDir / "locale").string()));
    auto* translations = new wxTranslations();
    wxTranslations::Set(translations);  // owns it
    translations->SetLanguage("th");
    return translations->AddCatalog(APP_NAME);
}

std::string Tr(const char* messageId) { return wxGetTranslation(wxString::FromUTF8(messageId)).utf8_string(); }

}  // namespace pv
