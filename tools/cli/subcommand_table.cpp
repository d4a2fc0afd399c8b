/*
 * Holds the command line's subcommands as one constant table, with the checks that some rows need
 * before their operation runs. A row joins plain data (name, word counts, option bits) to function
 * pointers: fits answers wrong usage with false, while refuse prints its own reason and returns 2.
 * Both judge the parsed command line alone, without a loaded catalogue.
 */
#include <iostream>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"
#include "core/utils/web_address.h"
#include "operations.h"
#include "subcommand.h"

namespace pv::cli {

namespace {

// Reads words[1], so the row's word count of 2 must have been checked before this is called.
bool IsUpdateStep(const Invocation& in) {
    const std::string& step = in.words[1];
    if (step == "release") return !in.indexUrl;  // the release check reads no patch index
    return step == "check" || step == "apply";
}

// Whether the user data folder, or its databases folder, is the folder of the shipped databases
// (--data, else the one beside the program).
bool SameFolderAsData(const std::string& userDir, const std::optional<std::string>& data) {
    namespace fs = std::filesystem;
    fs::path resources = data ? fs::path(*data) : ExecutableDir() / "resources";
    auto resolved = [](const fs::path& p) {
        std::error_code ec;
        // Links are followed in the part of the path that exists and the rest is kept, so a user
        // folder not yet created still compares. On an error the plain absolute path stands in.
        fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
        r = (ec ? fs::absolute(p) : r).lexically_normal();
        // Paths compare element by element: "data/" ends in an empty file name and would differ
        // from "data".
        return r.has_filename() ? r : r.parent_path();  // no trailing separator
    };
    fs::path shipped = resolved(resources);
    // The second test catches a --data folder that lies inside --user-dir as its databases folder.
    return resolved(userDir) == shipped || resolved(fs::path(userDir) / USER_DB_DIR_NAME) == shipped;
}

int RefuseUpdate(const Invocation& in) {
    if (in.indexUrl && !IsHttpsOrLocalHttp(*in.indexUrl)) {
        std::cerr << "pothivan-cli: the index URL must be https (http only on this machine)\n";
        return 2;
    }
    if (in.userDir && SameFolderAsData(*in.userDir, in.data)) {
        std::cerr << "pothivan-cli: --user-dir is the data folder (--data): the shipped databases would be "
                     "patched in place\n";
        return 2;
    }
    return 0;
}

int RefuseServiceUrls(const Invocation& in) {
    // An absent or empty address passes. Trimming here matches what RunServices does before
    // saving, so the form checked is the form stored.
    for (const auto* url : {&in.accountUrl, &in.downloadUrl})
        if (*url && !url->value().empty() && !IsHttpsOrLocalHttp(TrimServiceUrl(**url))) {
            std::cerr << "pothivan-cli: " << **url << ": the address must be https (http only on this machine)\n";
            return 2;
        }
    return 0;
}

// The operations read in.words by position, so a count must cover the highest index used:
// RunSearchCompare reads words[4], hence 5. Rows sharing RunBackup are told apart there by
// words[0].
const Subcommand SUBCOMMANDS[] = {
    {.name = "page", .words = 4, .options = ScriptChoice, .run = RunPage},
    {.name = "contents", .words = 2, .optionalWords = 1, .run = RunContents},
    {.name = "compare", .words = 6, .run = RunCompare},
    {.name = "commentary", .words = 4, .run = RunCommentary},
    {.name = "translation", .words = 4, .run = RunTranslation},
    {.name = "search", .words = 3, .run = RunSearch},
    {.name = "forms", .words = 3, .run = RunForms},
    {.name = "words", .words = 3, .run = RunWords},
    {.name = "search-compare", .words = 5, .run = RunSearchCompare},
    {.name = "editions", .words = 1, .run = RunEditions},
    {.name = "print", .words = 5, .options = PdfFile | ScriptChoice, .requiredOptions = PdfFile, .run = RunPrintOrSave},
    {.name = "save",
     .words = 5,
     .options = TextFile | ScriptChoice,
     .requiredOptions = TextFile,
     .run = RunPrintOrSave},
    {.name = "dict", .words = 3, .run = RunDict},
    {.name = "lookup", .words = 2, .run = RunLookup},
    {.name = "services", .words = 1, .options = UserDir | ServiceUrls, .refuse = RefuseServiceUrls, .run = RunServices},
    {.name = "update",
     .words = 2,
     .options = UserDir | IndexUrl,
     .fits = IsUpdateStep,
     .refuse = RefuseUpdate,
     .run = RunUpdate},
    {.name = "goto", .words = 2, .options = EditionCode, .run = RunGoTo},
    {.name = "cite", .words = 4, .run = RunCite},
    {.name = "export", .words = 2, .options = UserDir, .run = RunBackup},
    {.name = "import", .words = 2, .options = UserDir, .run = RunBackup},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run and its length follows the
// table.
std::span<const Subcommand> Subcommands() { return SUBCOMMANDS; }

}  // namespace pv::cli
