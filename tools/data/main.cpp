// pothivan-data: builds and checks the shipped databases and resource tables.
//   pothivan-data build --corpus DIR --out DIR [--dpd DIR]
//                                                the full set from the source texts (with the
//                                                word look-up when DIR holds the DPD packages)
//   pothivan-data dpd --packages DIR --out DIR   the word look-up (dpd.sqlite) alone
//   pothivan-data demo --out DIR                 a small demo set without any source
//   pothivan-data edition --from DIR --out DATA  an edition from a folder in the edition format
//   pothivan-data check DIR                      verifies a data folder
//   pothivan-data publish OLD NEW --out DIR [--base-url URL]
//                                                patch scripts and index from OLD to NEW
//   pothivan-data release VERSION --out DIR [--linux URL] [--windows URL] [--mac-arm URL]
//                         [--mac-intel URL]      the release manifest (latest.json) in DIR
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <wx/init.h>
#include <nlohmann/json.hpp>

#include "check.h"
#include "citations.h"
#include "commentary_check.h"
#include "commentary_sources.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/stand_ins.h"
#include "core/userdata/user_data_paths.h"
#include "corpus.h"
#include "demo_set.h"
#include "dictionaries.h"
#include "dpd.h"
#include "edition_format.h"
#include "editions.h"
#include "item_starts.h"
#include "loose_indexes.h"
#include "publish.h"
#include "release_manifest.h"
#include "sc_alignment.h"
#include "translation_sources.h"

namespace {
// Prints to the error stream and returns 2, which main passes on as the exit status of a bad
// command line. The help options print the same text but drop the 2 and exit with 0.
int Usage() {
    std::cerr << "usage: pothivan-data build --corpus DIR --out DIR [--dpd DIR]\n"
                 "       pothivan-data dpd --packages DIR --out DIR\n"
                 "       pothivan-data demo --out DIR\n"
                 "       pothivan-data edition --from DIR --out DATA\n"
                 "           edition: builds the edition of a folder in the edition format (README) into the\n"
                 "           data folder DATA, which holds the pivot; it replaces that edition's database\n"
                 "       pothivan-data check DIR\n"
                 "       pothivan-data publish OLD_DATA NEW_DATA --out DIR [--base-url URL]\n"
                 "           publish: for each database that differs, the script of one version step and\n"
                 "           the patch index (patches.toml) in DIR; --base-url: where DIR will be served\n"
                 "           (default: the patch folder of the download host in build.toml)\n"
                 "       pothivan-data release VERSION --out DIR [--linux URL] [--windows URL] [--mac-arm URL]\n"
                 "                             [--mac-intel URL]\n"
                 "           release: writes DIR/latest.json, the manifest of the newest release that the\n"
                 "           program's release check reads; the URLs are the https downloads per platform\n";
    return 2;
}

// Returns the argument after the first one equal to `name`, or an empty string when there is none;
// callers take empty as "not given". The search starts at 2, past the program and the command, and
// stops one short of the end, so a name standing last without a value also counts as not given.
std::string Option(int argc, char** argv, const char* name) {
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return {};
}
}  // namespace

// The commentaries, when the corpus has their folder: converted into edition folders in a
// temporary folder and built from there, as any edition in the format is.
static std::vector<pv::data::EditionBuildReport> WriteCommentaries(const std::filesystem::path& corpus,
                                                                   const pv::data::Corpus& source,
                                                                   const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    std::vector<pv::data::EditionBuildReport> reports;
    fs::path dir = corpus / pv::data::COMMENTARY_SOURCE;
    // A corpus without this folder is no error: the empty list makes the build print nothing about
    // commentaries and go on.
    if (!fs::is_directory(dir)) return reports;
    auto converted = pv::data::ConvertCommentaries(dir, source);
    // Outside the data folder, and gone whether or not the build succeeds.
    fs::path staging = fs::temp_directory_path() / ("pothivan-editions-" + std::to_string(::getpid()));
    // The destructor runs on return and when an exception unwinds the function. It uses the
    // error_code form of remove_all because an exception thrown out of a destructor would end the
    // program; a folder that can't be removed is therefore left behind silently.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removeStaging{staging};
    // Each edition is written to disk and read back, so it passes through the same reader and
    // builder as a folder given to the edition command. An edition that fails throws here and ends
    // the loop; the databases built before it stay in `out`.
    for (const auto& edition : converted.editions) {
        fs::path folder = staging / edition.code;
        pv::data::WriteEditionFolder(folder, edition);
        reports.push_back(pv::data::BuildEdition(pv::data::ReadEditionFolder(folder), out));
    }
    // Books without root items are left out, since "0 of 0" would tell nothing.
    for (const auto& share : converted.shares)
        if (share.rootItems > 0)
            std::cout << "commentary " << share.book << ": " << share.reached << " of " << share.rootItems
                      << " root items reach it\n";
    return reports;
}

// SuttaCentral's translations, when the corpus has them: converted into edition folders (their
// pages the pivot's) and built from there as the commentaries are, placed by the alignment the
// citation tables were written from.
static std::vector<pv::data::EditionBuildReport> WriteTranslations(const std::filesystem::path& corpus,
                                                                   const pv::data::Corpus& source,
                                                                   const pv::data::ScAlignment& alignment,
                                                                   const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    std::vector<pv::data::EditionBuildReport> reports;
    fs::path dir = corpus / pv::data::TRANSLATION_SOURCE;
    // The test is for the inner folder, so a source folder that lacks it counts as having no
    // translations.
    if (!fs::is_directory(dir / "translation")) return reports;
    // Pivot volume -> number of pages stored for it, counted from the finished database. The Pali
    // edition must therefore already be in `out` when this function is called; opened read-only, a
    // missing file throws and is not created.
    std::map<int, int> pivotPages;
    {
        SQLite::Database pali((out / pv::DatabaseOfCode("pali")).string(), SQLite::OPEN_READONLY);
        // GROUP BY 1 groups by the first result column, the volume after the cast, so the texts
        // '1' and '01' would be counted together as volume 1.
        SQLite::Statement rows(pali, "SELECT CAST(volume AS INTEGER), COUNT(*) FROM main GROUP BY 1");
        while (rows.executeStep()) pivotPages[rows.getColumn(0).getInt()] = rows.getColumn(1).getInt();
    }
    auto converted = pv::data::ConvertTranslations(dir, source, alignment, pivotPages);
    // The process id keeps two builds running at the same time out of each other's folder, and so
    // out of reach of each other's clean-up.
    fs::path staging = fs::temp_directory_path() / ("pothivan-translations-" + std::to_string(::getpid()));
    // Clean-up on every way out of the function, as for the commentaries; failures to delete are
    // ignored here too.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removeStaging{staging};
    for (const auto& edition : converted) {
        // Counted on the converted edition before it is built, so the figures are printed even
        // when the build of this edition then fails.
        auto count = pv::data::CountSegments(edition);
        std::cout << edition.code << ": " << count.segments << " segments, " << count.untranslated
                  << " without a translation\n";
        fs::path folder = staging / edition.code;
        pv::data::WriteEditionFolder(folder, edition);
        reports.push_back(pv::data::BuildEdition(pv::data::ReadEditionFolder(folder), out));
    }
    return reports;
}

// Our sources hold the Pali alone: every translation edition this builder writes from them is a
// stand-in (those built from sources of their own are the translations themselves).
static void WriteTranslationStandIns(const std::string& out) {
    // Goes by the catalogue and not by the files in `out`: an edition is listed when it is a
    // translation and has no source of its own. Both build and demo call this after writing their
    // databases.
    std::set<std::string> codes;
    for (const auto& edition : pv::Editions())
        if (edition.translation && !edition.FromOwnSource()) codes.insert(edition.Code());
    pv::WriteStandIns(out, codes);
}

// Runs one command per call. The exit status is 0 for success, 1 when the work failed or the check
// found problems, and 2 for a command line that can't be used. Each command returns from its own
// block, so reaching the end means that none matched.
int main(int argc, char** argv) {
    // Keeps the wx library initialised until main returns, since the object's destructor shuts it
    // down again.
    wxInitializer wx;
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        Usage();
        return 0;
    }
    try {
        auto start = std::chrono::steady_clock::now();
        // The order of the steps matters: the editions come first because the translations read
        // the Pali database from `out`, the citations come before the translations because they
        // yield the alignment, and the indexes come after the databases they are made from.
        if (command == "build") {
            std::string corpus = Option(argc, argv, "--corpus"), out = Option(argc, argv, "--out");
            if (corpus.empty() || out.empty()) return Usage();
            auto source = pv::data::ReadCorpus(corpus);
            auto report = pv::data::WriteEditions(source, out);
            // The positions were collected while the pages were written, so they belong to exactly
            // the databases now in `out`.
            pv::data::WriteItemStarts(out, report.itemStarts);
            WriteTranslationStandIns(out);
            auto citationsStart = std::chrono::steady_clock::now();
            // The alignment is kept for two later uses: WriteTranslations places its segments by
            // it, and its figures are printed in the summary.
            auto alignment = pv::data::WriteCitations(source, corpus, out);
            double citationSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - citationsStart).count();
            // One clock covers both the commentaries and the translations, which is why the
            // summary gives a single time for the two.
            auto commentariesStart = std::chrono::steady_clock::now();
            auto commentaries = WriteCommentaries(corpus, source, out);
            auto translations = WriteTranslations(corpus, source, alignment, out);
            double commentarySeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - commentariesStart).count();
            const auto indexesStart = std::chrono::steady_clock::now();
            // Editions whose database is not in `out` are skipped without a message, so running
            // this earlier would leave out those not yet written, or index the pages of a previous
            // build.
            const auto indexes = pv::data::WriteLooseIndexes(out);
            const double indexSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - indexesStart).count();
            long words = pv::data::WriteDictionaries(corpus, out);
            // Word look-up is optional: without the packages (no network at set-up) the rest of
            // the set is complete and the program says look-up is not installed.
            std::string dpd = Option(argc, argv, "--dpd");
            std::optional<pv::data::DpdReport> lookup;
            if (!dpd.empty()) {
                // Finding the packages is inside the try as well, so a folder without usable
                // packages costs the look-up but not the build: the message is printed, `lookup`
                // stays empty and the exit status is still 0.
                try {
                    lookup = pv::data::WriteDpd(pv::data::FindDpdPackages(dpd), out);
                } catch (const std::exception& e) {
                    std::cerr << "pothivan-data: word look-up not built: " << e.what() << "\n";
                }
            }
            // Taken before the summary is printed, so it covers the whole build, including the
            // parts timed separately above.
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // For a code with pages but no volume count, operator[] adds an entry and prints 0,
            // which is why `report` can't be const.
            for (const auto& [code, pages] : report.pages)
                std::cout << code << ": " << report.volumes[code] << " volumes, " << pages << " pages\n";
            for (const auto& figures : alignment.figures) std::cout << pv::data::FiguresLine(figures) << "\n";
            std::cout << "citations: " << citationSeconds << " s\n";
            for (const auto& c : commentaries)
                std::cout << c.code << ": " << c.volumes << " volumes, " << c.pages << " pages, " << c.linked << " of "
                          << c.paragraphs << " paragraphs linked to the root text\n";
            for (const auto& t : translations)
                std::cout << t.code << ": " << t.volumes << " volumes, " << t.pages << " pages\n";
            if (!commentaries.empty() || !translations.empty())
                std::cout << "commentaries and translations: " << commentarySeconds << " s\n";
            for (const auto& [code, index] : indexes)
                std::cout << code << ": loose-search index of " << index.words << " folded words, "
                          << index.bytes / 1024 << " KB, " << index.irregular << " pages tested by their text\n";
            std::cout << "loose-search indexes written in " << indexSeconds << " s\n";
            std::cout << "pali-english: " << words << " entries\n";
            // Empty both when --dpd was not given and when building the look-up failed; in the
            // second case the reason is already on the error stream.
            if (lookup)
                std::cout << "dpd: " << lookup->definitions << " definitions, " << lookup->forms << " forms\n";
            else
                std::cout << "dpd: not built (word look-up is not installed)\n";
            std::cout << "built in " << seconds << " s into " << out << "\n";
            return 0;
        }
        // Here the look-up is all that was asked for, so a failure goes to the handler at the end
        // of main and gives status 1, unlike in build.
        if (command == "dpd") {
            std::string packages = Option(argc, argv, "--packages"), out = Option(argc, argv, "--out");
            if (packages.empty() || out.empty()) return Usage();
            auto report = pv::data::WriteDpd(pv::data::FindDpdPackages(packages), out);
            std::cout << "dpd: " << report.definitions << " definitions, " << report.forms << " forms into " << out
                      << "\n";
            return 0;
        }
        if (command == "demo") {
            std::string out = Option(argc, argv, "--out");
            if (out.empty()) return Usage();
            pv::data::WriteDemoSet(out);
            WriteTranslationStandIns(out);
            std::cout << "demo data set written to " << out << "\n";
            return 0;
        }
        if (command == "publish") {
            std::string out = Option(argc, argv, "--out"), base = Option(argc, argv, "--base-url");
            // The shortest full call is program, publish, OLD, NEW, --out and DIR, which makes six
            // arguments. The two folders are taken by position, so an option standing in either
            // place is refused before it can be used as a path.
            if (argc < 6 || std::string(argv[2]).starts_with("--") || std::string(argv[3]).starts_with("--") ||
                out.empty())
                return Usage();
            // Without --base-url the scripts are taken to be served beside the patch index: the
            // index address is cut after its last slash, so one ending in "patches/patches.toml"
            // gives a base ending in "patches/".
            if (base.empty()) {
                pv::CatalogueOptions options;
                // The index address is the one thing wanted from the catalogue here, so its tables
                // are not loaded.
                options.loadTables = false;
                options.userConfigDir = pv::UserDataPaths::OfThisUser().configDir;  // the user's own index address
                std::string index = pv::Catalogue::Load(options)->patchIndexUrl;
                base = index.substr(0, index.rfind('/') + 1);
            }
            // Publish gets a base that ends in a slash whether or not the user typed one.
            if (!base.ends_with('/')) base += '/';
            auto steps = pv::data::Publish(argv[2], argv[3], out, base);
            // One JSON object per line for each step, then a closing line with their number, so a
            // script can read the output line by line. With no differing database the closing line
            // says 0.
            for (const auto& step : steps)
                std::cout << "{\"db\":\"" << step.key << "\",\"from\":" << step.from << ",\"to\":" << step.to
                          << ",\"changes\":" << step.changes << ",\"script\":\"" << step.script
                          << "\",\"stamped\":" << (step.stamped ? "true" : "false") << "}\n";
            std::cout << "{\"published\":" << steps.size() << "}\n";
            return 0;
        }
        if (command == "release") {
            // VERSION, then option-value pairs, each option once.
            if (argc < 5 || argc % 2 != 1 || std::string(argv[2]).starts_with("--")) return Usage();
            std::string out;
            std::map<std::string, std::string> downloads;
            // The pairs are read strictly here and not through Option, which would pass over
            // unknown or repeated names in silence.
            for (int i = 3; i + 1 < argc; i += 2) {
                std::string name = argv[i], value = argv[i + 1];
                // A second --out fails this test once the first has set `out`, falls through to
                // the platform look-up, is not found there and ends in the usage text.
                if (name == "--out" && out.empty()) {
                    out = value;
                    continue;
                }
                // Option name -> the platform key handed to WriteReleaseManifest. A new platform
                // needs an entry here and in the usage text.
                static const std::map<std::string, std::string> PLATFORMS = {{"--linux", "linux"},
                                                                             {"--windows", "windows"},
                                                                             {"--mac-arm", "mac_arm"},
                                                                             {"--mac-intel", "mac_intel"}};
                auto platform = PLATFORMS.find(name);
                if (platform == PLATFORMS.end() || downloads.count(platform->second)) return Usage();
                downloads[platform->second] = value;
            }
            // The download options may all be missing: the map is then passed on empty, and
            // WriteReleaseManifest decides what to make of it.
            if (out.empty()) return Usage();
            // An invalid_argument is reported as bad input with status 2. It has to be caught
            // here, because the handler at the end of main would take it as a std::exception and
            // return 1.
            try {
                auto file = pv::data::WriteReleaseManifest(out, argv[2], downloads);
                // dump() adds the quotes and escapes the path, for example its backslashes, so the
                // text around it has no quotes of its own.
                std::cout << "{\"release\":\"" << argv[2] << "\",\"manifest\":" << nlohmann::json(file.string()).dump()
                          << "}\n";
            } catch (const std::invalid_argument& e) {
                std::cerr << "pothivan-data: " << e.what() << "\n";
                return 2;
            }
            return 0;
        }
        if (command == "edition") {
            std::string from = Option(argc, argv, "--from"), out = Option(argc, argv, "--out");
            // Exactly two option-value pairs after the command make six arguments; anything extra
            // is refused.
            if (from.empty() || out.empty() || argc != 6) return Usage();
            try {
                auto report = pv::data::BuildEdition(pv::data::ReadEditionFolder(from), out);
                std::cout << report.code << ": " << report.volumes << " volumes, " << report.pages << " pages, "
                          << report.linked << " of " << report.paragraphs << " paragraphs mapped to the pivot into "
                          << out << "\n";
            } catch (const pv::data::EditionFormatError& e) {
                std::cerr << "pothivan-data: " << e.what() << "\n";
                return 1;
            }
            return 0;
        }
        // The count is part of the condition, so check without a folder, or with more than one,
        // falls through to the usage text.
        if (command == "check" && argc == 3) {
            auto problems = pv::data::CheckDataFolder(argv[2]);
            std::vector<std::string> figures;
            // The citation check adds to the same list of problems, so either check alone is
            // enough to make the command fail.
            pv::data::CheckCitations(argv[2], figures, problems);
            for (const auto& f : figures) std::cout << f << "\n";
            for (const auto& p : problems) std::cout << p << "\n";
            // What the commentaries reach, book by book (a report, not a fault).
            for (const auto& reach : pv::data::CommentaryReaches(argv[2]))
                std::cout << pv::data::ReachLine(reach) << "\n";
            // The reaches printed above have no influence on the status; the list of problems
            // alone decides it.
            if (!problems.empty()) {
                std::cout << problems.size() << " problem(s) in " << argv[2] << "\n";
                return 1;
            }
            std::cout << argv[2] << ": ok\n";
            return 0;
        }
    } catch (const std::exception& e) {
        // Whatever a command throws and does not handle itself ends here. Nothing is rolled back:
        // files that earlier steps finished stay in the output folder.
        std::cerr << "pothivan-data: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
