// The loaded catalogue: build features, visible lists, per-user paths, service endpoints and the
// resource tables. Loaded once at start (Catalogue::Load) and read-only afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/catalogue/constants.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/resource_tables.h"

namespace pv {

namespace fs = std::filesystem;

// Host names of the outside services; settings of build.toml's table "services".
struct ServiceHosts {
    std::string web = "pothivan.org";
    std::string download = "download.pothivan.org";
    std::string scans = "scans.pothivan.org";
    std::string account = "account.pothivan.org";
    // The whole address of the account service instead of https://<account>: an https address,
    // or an http one on this machine (a local stand-in). Anything else is ignored.
    std::string accountUrl;
};

struct BuildFeatures {
    bool storeBuild = false;
    bool includeThaidv = true;
    ServiceHosts hosts;

    // Reads build.toml; a missing or unreadable file, or one without the tables, gives defaults.
    static BuildFeatures Read(const fs::path& file);
};

struct CatalogueOptions {
    fs::path baseDir;                      // the folder of the program; empty: the executable's folder
    std::optional<fs::path> resourcesDir;  // another data folder than baseDir/resources
    std::optional<fs::path> dataPath;      // tests: a fixed user data directory
    std::optional<fs::path> logPath;       // tests: a fixed log directory
    bool loadTables = true;                // tools that only need paths skip the tables
    bool tablesOnFirstUse = false;         // each table read when first asked for, not at load
};

class Catalogue {
public:
    // Loads in order: build features, per-user paths, resource tables. Throws ResourceError when
    // a resource table is missing or damaged.
    static std::unique_ptr<Catalogue> Load(const CatalogueOptions& options = {});

    // Build features.
    bool IS_STORE_BUILD = false;
    std::set<std::string> DISABLED_CODES;
    bool IS_CODE_ENABLED(const std::string& code) const { return !DISABLED_CODES.count(code); }
    // The edition's text in this data set is a stand-in for its translation (stand_ins.h).
    bool IsStandIn(const std::string& code) const { return STAND_INS.count(code) > 0; }
    std::set<std::string> STAND_INS;

    std::vector<int> VISIBLE_LANGS_ORDER;
    std::vector<std::string> VISIBLE_LANGS;
    std::vector<int> VISIBLE_COMPARE_ORDER;
    std::vector<std::string> VISIBLE_COMPARE_CHOICES;

    // Position <-> code through the visible lists; empty code / -1 when out of range.
    std::string CodeOfLangPosition(int position) const;
    int LangPositionOfCode(const std::string& code) const;
    std::string CodeOfComparePosition(int position) const;
    int ComparePositionOfCode(const std::string& code) const;

    // Shipped files.
    fs::path BASE_DIR;
    fs::path RESOURCES_DIR;
    fs::path FONTS_DIR;
    fs::path BUILD_FEATURES_FILE;

    // Per-user locations.
    fs::path DATA_PATH, LOG_PATH, HOME, OLD_DATA_PATH, VIRTURE_STORE;
    fs::path DATA_DB, NOTE_DB, FAV_DB, USER_DB_DIR;
    fs::path NOTES_PATH, MARKS_PATH, BOOKMARKS_PATH, CONFIG_PATH, IMPORTED_MARK_FILE;
    fs::path ERROR_LOG_PATH, LOG_FILE, SKIP_VERSION_FILE;
    fs::path SEARCH_FONT, READ_FONT, BOOK_FONT, DICT_FONT;
    fs::path SEARCH_RECT, READ_RECT, THEME_CFG, NOTE_STATUS_CFG, ACCOUNT_CFG;

    // Service endpoints.
    std::string LATEST_INFO_URL, LATEST_INFO_FALLBACK_URL, PATCH_INDEX_URL, PALI_PDF_URL_PATTERN;
    std::string ACCOUNT_BASE_URL, ACCOUNT_SIGNUP_URL, ACCOUNT_PASSKEYS_URL, ACCOUNT_RECOVER_URL;

    ResourceTables tables;

    // The per-user copy in USER_DB_DIR when it exists, else the shipped path.
    fs::path ResolveDb(const fs::path& defaultPath) const;
    // The path to open for an edition or dictionary database file name: thaimc2 always from
    // RESOURCES_DIR, every other one through ResolveDb.
    fs::path DatabasePath(const std::string& fileName) const;

private:
    void SetFeatures(const BuildFeatures& features);
    void SetPaths(const fs::path& dataPath, const fs::path& logPath);
};

// The catalogue of this run. Cat() before SetCatalogue() is a programming error.
const Catalogue& Cat();
bool HasCatalogue();
void SetCatalogue(std::unique_ptr<Catalogue> catalogue);

// The folder of the running executable.
fs::path ExecutableDir();

}  // namespace pv
