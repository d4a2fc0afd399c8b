/*
 * Turns the command line into one run of a subcommand and its exit code. The arguments are read,
 * the first word picks a row of the subcommand table, and the row's limits on words and options
 * are checked before its function runs. That function calls LoadCatalogue first, which installs
 * the catalogue the models then reach through Cat(). Exceptions from the function end here as a
 * message and an exit code.
 */
#include <filesystem>
#include <iostream>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/userdata/user_data_dir.h"
#include "operations.h"
#include "subcommand.h"

namespace pv::cli {

UserDataPaths LoadCatalogue(const Invocation& in, CatalogueNeeds needs) {
    // The given folder counts only if the subcommand takes it as well; otherwise this user's own
    // paths are used.
    UserDataPaths user = needs.userDir && in.userDir
                             ? UserDataPaths::In(std::filesystem::absolute(*in.userDir), DefaultLogDir())
                             : UserDataPaths::OfThisUser();
    CatalogueOptions options;
    if (in.data) options.resourcesDir = *in.data;
    options.loadTables = needs.tables;
    // A command reads only the tables it uses: its first output does not wait for the rest.
    options.tablesOnFirstUse = true;
    options.userConfigDir = user.configDir;
    options.correctedDbDir = user.userDbDir;
    // Has to come before the next line, which already reads Cat().
    SetCatalogue(Catalogue::Load(options));
    SetUpMessageCatalogueOnFirstUse(Cat().resourcesDir);
    return user;
}

namespace {

// Collects the options given as bits and holds them against the row's masks. Options not listed
// here set no bit, so the masks do not judge them.
bool Fits(const Subcommand& command, const Invocation& in) {
    unsigned given = 0;
    for (auto [set, option] : {std::pair{bool(in.userDir), UserDir}, std::pair{bool(in.indexUrl), IndexUrl},
                               std::pair{bool(in.pdfFile), PdfFile}, std::pair{bool(in.textFile), TextFile},
                               std::pair{in.accountUrl || in.downloadUrl, ServiceUrls},
                               std::pair{bool(in.script), ScriptChoice}, std::pair{bool(in.edition), EditionCode}})
        if (set) given |= option;
    // The words include the subcommand's name: with words 3 and optionalWords 1, a line of 3 or 4
    // words fits. A bit outside options, or a required bit not set, makes it wrong usage.
    return in.words.size() >= command.words && in.words.size() <= command.words + command.optionalWords &&
           (given & ~command.options) == 0 && (given & command.requiredOptions) == command.requiredOptions &&
           (!command.fits || command.fits(in));
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    auto in = ReadInvocation(argc, argv);
    if (in && in->help) {
        Usage(std::cout);
        return 0;
    }
    if (!in || in->words.empty()) return Usage();
    const Subcommand* command = nullptr;
    for (const auto& row : Subcommands())
        if (in->words[0] == row.name) command = &row;
    if (!command || !Fits(*command, *in)) return Usage();
    // A nonzero code ends the run here; 0 lets the command go on.
    if (command->refuse)
        if (int code = command->refuse(*in)) return code;
    try {
        // UsageError is itself a std::exception, so its handler has to stand first; after the
        // general one, wrong usage would exit with 1 instead of 2.
        return command->run(*in);
    } catch (const UsageError& e) {
        std::cerr << "pothivan-cli: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "pothivan-cli: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace pv::cli
