/*
 * Assembles the single Catalogue that callers reach through Cat(), and answers its questions about
 * paths, codes and list positions. Load fixes the folders first, because SetFeatures looks for
 * database files under them; SetFeatures then derives the disabled and absent codes, the visible
 * lists filtered by them, and the service addresses. Afterwards the user's addresses and the
 * resource tables are added. SetCatalogue takes ownership of the result, and must run before Cat()
 * is called.
 */
#include "core/catalogue/catalogue.h"

#include "core/catalogue/service_settings.h"
#include "core/catalogue/stand_ins.h"
#include "core/utils/web_address.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <toml++/toml.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "core/utils/strings.h"

namespace pv {

namespace {
std::unique_ptr<Catalogue> g_catalogue;

std::string CodeAt(const std::vector<int>& order, int position) {
    if (position < 0 || position >= int(order.size())) return {};
    // The visible lists hold indices into CODES, not codes: with order {0, 2, 5}, position 1 gives
    // CODES[2].
    return CODES[order[position]];
}

int PositionOf(const std::vector<int>& order, const std::string& code) {
    // An unknown code gets the index CODES.size(), which no visible list holds, so the second
    // search fails and the result is -1. A known code that is hidden ends the same way.
    auto index = std::find(CODES.begin(), CODES.end(), code) - CODES.begin();
    auto it = std::find(order.begin(), order.end(), int(index));
    return it == order.end() ? -1 : int(it - order.begin());
}
}  // namespace

BuildFeatures BuildFeatures::Read(const fs::path& file) {
    BuildFeatures features;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return features;
    toml::table doc;
    try {
        doc = toml::parse_file(file.string());
    } catch (const std::exception&) {
        return features;
    }
    if (auto table = doc["features"].as_table()) {
        features.storeBuild = (*table)["store_build"].value_or(false);
        features.includeThaidv = (*table)["include_thaidv"].value_or(true);
    }
    if (auto table = doc["services"].as_table()) {
        auto& h = features.hosts;
        h.web = (*table)["web_host"].value_or(h.web);
        h.download = (*table)["download_host"].value_or(h.download);
        h.scans = (*table)["scans_host"].value_or(h.scans);
        h.account = (*table)["account_host"].value_or(h.account);
        std::string accountUrl = (*table)["account_url"].value_or(std::string());
        // The address is kept only when it passes the check; otherwise accountUrl stays empty and
        // SetFeatures builds the address from the account host.
        if (IsHttpsOrLocalHttp(accountUrl)) h.accountUrl = accountUrl;
    }
    return features;
}

fs::path ExecutableDir() { return ToPath(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath()); }

std::unique_ptr<Catalogue> Catalogue::Load(const CatalogueOptions& options) {
    auto cat = std::make_unique<Catalogue>();
    cat->baseDir = options.baseDir.empty() ? ExecutableDir() : options.baseDir;
    cat->resourcesDir = options.resourcesDir ? *options.resourcesDir : cat->baseDir / RESOURCES_DIR_NAME;
    cat->fontsDir = cat->baseDir / FONTS_DIR_NAME;
    cat->buildFeaturesFile = cat->baseDir / BUILD_TOML;
    cat->standIns = ReadStandIns(cat->resourcesDir);

    // Needs resourcesDir, set above, and must come before ApplyServiceSettings: it assigns the
    // service addresses anew and would overwrite the user's. correctedDbDir_ is still empty here,
    // so the search for absent editions sees the shipped files only.
    cat->SetFeatures(BuildFeatures::Read(cat->buildFeaturesFile));
    if (options.correctedDbDir) cat->correctedDbDir_ = *options.correctedDbDir;
    // The user's own service addresses, over those of build.toml.
    if (options.userConfigDir) ApplyServiceSettings(*cat, LoadServiceSettings(*options.userConfigDir));
    if (options.loadTables)
        cat->tables = options.tablesOnFirstUse ? ResourceTables::OpenOnFirstUse(cat->resourcesDir)
                                               : ResourceTables::Load(cat->resourcesDir);
    return cat;
}

void Catalogue::SetFeatures(const BuildFeatures& features) {
    isStoreBuild = features.storeBuild;
    disabledCodes.clear();
    if (!features.includeThaidv) disabledCodes.insert("thaidv");
    absentCodes.clear();
    for (const auto& edition : Editions()) {
        std::error_code ec;
        if (edition.FromOwnSource() && !fs::is_regular_file(DatabasePath(edition.layout.file), ec))
            absentCodes.insert(edition.Code());
    }

    // Fills a pair of parallel lists, so one position selects both the index and the display name.
    // It asks IsOffered, and therefore has to run after disabledCodes and absentCodes are filled.
    auto visible = [&](const std::vector<int>& order, std::vector<int>& outOrder, std::vector<std::string>& outNames) {
        outOrder.clear();
        outNames.clear();
        for (int index : order)
            if (IsOffered(CODES[index])) {
                outOrder.push_back(index);
                outNames.emplace_back(EditionOf(CODES[index]).displayName);
            }
    };
    visible(LANGS_ORDER, visibleLangsOrder, visibleLangs);
    visible(COMPARE_ORDER, visibleCompareOrder, visibleCompareChoices);

    const auto& h = features.hosts;
    latestInfoUrl = "https://" + h.web + LATEST_INFO_PATH;
    latestInfoFallbackUrl = "https://" + h.download + LATEST_INFO_FALLBACK_PATH;
    patchIndexUrl = "https://" + h.download + PATCH_INDEX_PATH;
    paliPdfUrlPattern = "http://" + h.scans + "/" + PALI_PDF_QUERY;
    // Trailing slashes go, because the paths appended below start with one: a base ending in
    // "/x//" becomes "/x", and the signup address ends in "/x/signup/".
    accountBaseUrl = h.accountUrl.empty() ? "https://" + h.account : h.accountUrl;
    while (accountBaseUrl.ends_with('/')) accountBaseUrl.pop_back();
    accountSignupUrl = accountBaseUrl + "/signup/";
    accountPasskeysUrl = accountBaseUrl + "/account/security/";
    accountRecoverUrl = accountBaseUrl + "/password_reset/";
}

std::string Catalogue::CodeOfLangPosition(int position) const { return CodeAt(visibleLangsOrder, position); }
int Catalogue::LangPositionOfCode(const std::string& code) const { return PositionOf(visibleLangsOrder, code); }
std::string Catalogue::CodeOfComparePosition(int position) const { return CodeAt(visibleCompareOrder, position); }
int Catalogue::ComparePositionOfCode(const std::string& code) const { return PositionOf(visibleCompareOrder, code); }

fs::path Catalogue::ResolveDb(const fs::path& defaultPath) const {
    if (correctedDbDir_.empty()) return defaultPath;
    fs::path copy = correctedDbDir_ / defaultPath.filename();
    std::error_code ec;
    return fs::is_regular_file(copy, ec) ? copy : defaultPath;
}

fs::path Catalogue::DatabasePath(const std::string& fileName) const {
    fs::path shipped = resourcesDir / fileName;
    // An edition that takes no corrections is always read from the shipped file.
    if (const Edition* edition = EditionOfDatabase(fileName); edition && !edition->Patched()) return shipped;
    return ResolveDb(shipped);
}

const Catalogue& Cat() {
    if (!g_catalogue) throw std::logic_error("the catalogue is not loaded");
    return *g_catalogue;
}

bool HasCatalogue() { return bool(g_catalogue); }

// Replacing the catalogue destroys the old one, so references obtained from Cat() before then end
// here; a null pointer leaves HasCatalogue() false.
void SetCatalogue(std::unique_ptr<Catalogue> catalogue) { g_catalogue = std::move(catalogue); }

bool HoldsPali(const Edition& edition) {
    if (edition.paliText) return true;
    // HasCatalogue() is asked before Cat(), which throws without a catalogue; until one is set,
    // only paliText can make the answer true.
    return edition.translation && !edition.translationOf && HasCatalogue() && Cat().IsStandIn(edition.Code());
}

}  // namespace pv
