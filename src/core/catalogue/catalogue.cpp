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

#include "core/userdata/appearance_store.h"
#include "core/userdata/user_data_dir.h"
#include "core/userdata/user_database_files.h"
#include "core/utils/strings.h"

namespace pv {

namespace {
std::unique_ptr<Catalogue> g_catalogue;

std::string CodeAt(const std::vector<int>& order, int position) {
    if (position < 0 || position >= int(order.size())) return {};
    return CODES[order[position]];
}

int PositionOf(const std::vector<int>& order, const std::string& code) {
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
        if (IsHttpsOrLocalHttp(accountUrl)) h.accountUrl = accountUrl;
    }
    return features;
}

fs::path ExecutableDir() { return ToPath(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath()); }

std::unique_ptr<Catalogue> Catalogue::Load(const CatalogueOptions& options) {
    auto cat = std::make_unique<Catalogue>();
    cat->BASE_DIR = options.baseDir.empty() ? ExecutableDir() : options.baseDir;
    cat->RESOURCES_DIR = options.resourcesDir ? *options.resourcesDir : cat->BASE_DIR / RESOURCES_DIR_NAME;
    cat->FONTS_DIR = cat->BASE_DIR / FONTS_DIR_NAME;
    cat->BUILD_FEATURES_FILE = cat->BASE_DIR / BUILD_TOML;
    cat->STAND_INS = ReadStandIns(cat->RESOURCES_DIR);

    cat->SetFeatures(BuildFeatures::Read(cat->BUILD_FEATURES_FILE));
    cat->SetPaths(options.dataPath ? *options.dataPath : GetUserDataDir(),
                  options.logPath ? *options.logPath : DefaultLogDir());
    // The user's own service addresses, over those of build.toml.
    ApplyServiceSettings(*cat, LoadServiceSettings(cat->CONFIG_PATH));
    if (options.loadTables)
        cat->tables = options.tablesOnFirstUse ? ResourceTables::OpenOnFirstUse(cat->RESOURCES_DIR)
                                               : ResourceTables::Load(cat->RESOURCES_DIR);
    return cat;
}

void Catalogue::SetFeatures(const BuildFeatures& features) {
    IS_STORE_BUILD = features.storeBuild;
    DISABLED_CODES.clear();
    if (!features.includeThaidv) DISABLED_CODES.insert("thaidv");

    auto visible = [&](const std::vector<int>& order, std::vector<int>& outOrder, std::vector<std::string>& outNames) {
        outOrder.clear();
        outNames.clear();
        for (int index : order)
            if (IS_CODE_ENABLED(CODES[index])) {
                outOrder.push_back(index);
                outNames.emplace_back(EditionOf(CODES[index]).displayName);
            }
    };
    visible(LANGS_ORDER, VISIBLE_LANGS_ORDER, VISIBLE_LANGS);
    visible(COMPARE_ORDER, VISIBLE_COMPARE_ORDER, VISIBLE_COMPARE_CHOICES);

    const auto& h = features.hosts;
    LATEST_INFO_URL = "https://" + h.web + LATEST_INFO_PATH;
    LATEST_INFO_FALLBACK_URL = "https://" + h.download + LATEST_INFO_FALLBACK_PATH;
    PATCH_INDEX_URL = "https://" + h.download + PATCH_INDEX_PATH;
    PALI_PDF_URL_PATTERN = "http://" + h.scans + "/" + PALI_PDF_QUERY;
    ACCOUNT_BASE_URL = h.accountUrl.empty() ? "https://" + h.account : h.accountUrl;
    while (ACCOUNT_BASE_URL.ends_with('/')) ACCOUNT_BASE_URL.pop_back();
    ACCOUNT_SIGNUP_URL = ACCOUNT_BASE_URL + "/signup/";
    ACCOUNT_PASSKEYS_URL = ACCOUNT_BASE_URL + "/account/security/";
    ACCOUNT_RECOVER_URL = ACCOUNT_BASE_URL + "/password_reset/";
}

void Catalogue::SetPaths(const fs::path& dataPath, const fs::path& logPath) {
    DATA_PATH = dataPath;
    LOG_PATH = logPath;
    HOME = ToPath(wxFileName::GetHomeDir());
    OLD_DATA_PATH = HOME / (std::string(".") + APP_NAME);
#if defined(__WINDOWS__)
    VIRTURE_STORE = ToPath(wxStandardPaths::Get().GetUserLocalDataDir()).parent_path() / "VirtualStore";
#else
    VIRTURE_STORE.clear();  // no redirected store outside Windows
#endif
    DATA_DB = DATA_PATH / HISTORY_DB_FILE;
    NOTE_DB = DATA_PATH / NOTE_DB_FILE;
    FAV_DB = DATA_PATH / FAV_DB_FILE;
    USER_DB_DIR = DATA_PATH / USER_DB_DIR_NAME;
    NOTES_PATH = DATA_PATH / NOTES_DIR;
    MARKS_PATH = DATA_PATH / MARKS_DIR;
    BOOKMARKS_PATH = DATA_PATH / BOOKMARKS_DIR;
    CONFIG_PATH = DATA_PATH / CONFIG_DIR;
    IMPORTED_MARK_FILE = DATA_PATH / "imported_old_user_data";
    ERROR_LOG_PATH = LOG_PATH / "error.log";
    LOG_FILE = CONFIG_PATH / "history.log";
    SKIP_VERSION_FILE = CONFIG_PATH / "skip_version";
    SEARCH_FONT = CONFIG_PATH / "font_search.cfg";
    READ_FONT = CONFIG_PATH / "font_read.cfg";
    BOOK_FONT = CONFIG_PATH / "font_book.cfg";
    DICT_FONT = CONFIG_PATH / "font_dict.cfg";
    SEARCH_RECT = CONFIG_PATH / "rect_search.cfg";
    READ_RECT = CONFIG_PATH / "rect_read.cfg";
    THEME_CFG = CONFIG_PATH / THEME_FILE_NAME;
    NOTE_STATUS_CFG = CONFIG_PATH / NOTE_STATUS_FILE_NAME;
    ACCOUNT_CFG = CONFIG_PATH / "account.cfg";
}

std::string Catalogue::CodeOfLangPosition(int position) const { return CodeAt(VISIBLE_LANGS_ORDER, position); }
int Catalogue::LangPositionOfCode(const std::string& code) const { return PositionOf(VISIBLE_LANGS_ORDER, code); }
std::string Catalogue::CodeOfComparePosition(int position) const { return CodeAt(VISIBLE_COMPARE_ORDER, position); }
int Catalogue::ComparePositionOfCode(const std::string& code) const { return PositionOf(VISIBLE_COMPARE_ORDER, code); }

fs::path Catalogue::ResolveDb(const fs::path& defaultPath) const {
    fs::path copy = USER_DB_DIR / defaultPath.filename();
    std::error_code ec;
    return fs::is_regular_file(copy, ec) ? copy : defaultPath;
}

fs::path Catalogue::DatabasePath(const std::string& fileName) const {
    fs::path shipped = RESOURCES_DIR / fileName;
    // An edition that takes no corrections is always read from the shipped file.
    if (const Edition* edition = EditionOfDatabase(fileName); edition && !edition->Patched()) return shipped;
    return ResolveDb(shipped);
}

const Catalogue& Cat() {
    if (!g_catalogue) throw std::logic_error("the catalogue is not loaded");
    return *g_catalogue;
}

bool HasCatalogue() { return bool(g_catalogue); }

void SetCatalogue(std::unique_ptr<Catalogue> catalogue) {
    if (catalogue) SetAppearanceFolder(catalogue->CONFIG_PATH);
    g_catalogue = std::move(catalogue);
}

}  // namespace pv
