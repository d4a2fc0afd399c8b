// The loaded catalogue: build features, visible lists, the shipped files, service endpoints and the
// resource tables. Loaded once at start (Catalogue::Load) and read-only afterwards. The user's own
// files are not here: they are a UserDataPaths value (core/userdata) handed to whoever needs them.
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
    // The user's configuration folder, whose service addresses (services.cfg) override build.toml.
    std::optional<fs::path> userConfigDir;
    // The user's corrected copies of shipped databases, read instead of the shipped files.
    std::optional<fs::path> correctedDbDir;
    bool loadTables = true;         // tools that only need paths skip the tables
    bool tablesOnFirstUse = false;  // each table read when first asked for, not at load
};

class Catalogue {
public:
    // Loads in order: build features, the user's service addresses, resource tables. Throws ResourceError when
    // a resource table is missing or damaged.
    static std::unique_ptr<Catalogue> Load(const CatalogueOptions& options = {});

    // Build features.
    bool isStoreBuild = false;
    std::set<std::string> disabledCodes;
    bool IsCodeEnabled(const std::string& code) const { return !disabledCodes.count(code); }
    // The editions built from a source of their own that this data set was built without (no
    // database): the choices leave them out, their stored bookmarks stay.
    std::set<std::string> absentCodes;
    bool IsOffered(const std::string& code) const { return IsCodeEnabled(code) && !absentCodes.count(code); }
    // The edition's text in this data set is a stand-in for its translation (stand_ins.h).
    bool IsStandIn(const std::string& code) const { return standIns.count(code) > 0; }
    std::set<std::string> standIns;

    std::vector<int> visibleLangsOrder;
    std::vector<std::string> visibleLangs;
    std::vector<int> visibleCompareOrder;
    std::vector<std::string> visibleCompareChoices;

    // Position <-> code through the visible lists; empty code / -1 when out of range.
    std::string CodeOfLangPosition(int position) const;
    int LangPositionOfCode(const std::string& code) const;
    std::string CodeOfComparePosition(int position) const;
    int ComparePositionOfCode(const std::string& code) const;

    // Shipped files.
    fs::path baseDir;
    fs::path resourcesDir;
    fs::path fontsDir;
    fs::path buildFeaturesFile;

    // Service endpoints.
    std::string latestInfoUrl, latestInfoFallbackUrl, patchIndexUrl, paliPdfUrlPattern;
    std::string accountBaseUrl, accountSignupUrl, accountPasskeysUrl, accountRecoverUrl;

    ResourceTables tables;

    // The corrected copy (CatalogueOptions::correctedDbDir) when it exists, else the shipped path.
    fs::path ResolveDb(const fs::path& defaultPath) const;
    // The path to open for an edition or dictionary database file name: thaimc2 always from
    // resourcesDir, every other one through ResolveDb.
    fs::path DatabasePath(const std::string& fileName) const;

private:
    void SetFeatures(const BuildFeatures& features);
    fs::path correctedDbDir_;
};

// The catalogue of this run. Cat() before SetCatalogue() is a programming error.
const Catalogue& Cat();
bool HasCatalogue();
void SetCatalogue(std::unique_ptr<Catalogue> catalogue);

// Whether an edition's pages hold Pali text in this run's data set: a Pali edition, or a Thai
// translation the data set holds as a stand-in (its passages' Pali in Thai script).
bool HoldsPali(const Edition& edition);

// The folder of the running executable.
fs::path ExecutableDir();

}  // namespace pv
