// pothivan-data: builds and checks the shipped databases and resource tables.
//   pothivan-data build --corpus DIR --out DIR [--dpd DIR]
//                                                the full set from the source texts (with the
//                                                word look-up when DIR holds the DPD packages)
//   pothivan-data dpd --packages DIR --out DIR   the word look-up (dpd.sqlite) alone
//   pothivan-data demo --out DIR                 a small demo set without any source
//   pothivan-data check DIR                      verifies a data folder
//   pothivan-data publish OLD NEW --out DIR [--base-url URL]
//                                                patch scripts and index from OLD to NEW
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include <wx/init.h>

#include "catalogue/catalogue.h"
#include "check.h"
#include "corpus.h"
#include "demo_set.h"
#include "dictionaries.h"
#include "dpd.h"
#include "editions.h"
#include "publish.h"

namespace {
int Usage() {
    std::cerr << "usage: pothivan-data build --corpus DIR --out DIR [--dpd DIR]\n"
                 "       pothivan-data dpd --packages DIR --out DIR\n"
                 "       pothivan-data demo --out DIR\n"
                 "       pothivan-data check DIR\n"
                 "       pothivan-data publish OLD_DATA NEW_DATA --out DIR [--base-url URL]\n"
                 "           publish: for each database that differs, the script of one version step and\n"
                 "           the patch index (patches.toml) in DIR; --base-url: where DIR will be served\n"
                 "           (default: the patch folder of the download host in build.toml)\n";
    return 2;
}

std::string Option(int argc, char** argv, const char* name) {
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return {};
}
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        Usage();
        return 0;
    }
    try {
        auto start = std::chrono::steady_clock::now();
        if (command == "build") {
            std::string corpus = Option(argc, argv, "--corpus"), out = Option(argc, argv, "--out");
            if (corpus.empty() || out.empty()) return Usage();
            auto source = pv::data::ReadCorpus(corpus);
            auto report = pv::data::WriteEditions(source, out);
            long words = pv::data::WriteDictionaries(corpus, out);
            // Word look-up is optional: without the packages (no network at set-up) the rest of
            // the set is complete and the program says look-up is not installed.
            std::string dpd = Option(argc, argv, "--dpd");
            std::optional<pv::data::DpdReport> lookup;
            if (!dpd.empty()) {
                try {
                    lookup = pv::data::WriteDpd(pv::data::FindDpdPackages(dpd), out);
                } catch (const std::exception& e) {
                    std::cerr << "pothivan-data: word look-up not built: " << e.what() << "\n";
                }
            }
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (const auto& [code, pages] : report.pages)
                std::cout << code << ": " << report.volumes[code] << " volumes, " << pages << " pages\n";
            std::cout << "pali-english: " << words << " entries\n";
            if (lookup)
                std::cout << "dpd: " << lookup->definitions << " definitions, " << lookup->forms << " forms\n";
            else
                std::cout << "dpd: not built (word look-up is not installed)\n";
            std::cout << "built in " << seconds << " s into " << out << "\n";
            return 0;
        }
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
            std::cout << "demo data set written to " << out << "\n";
            return 0;
        }
        if (command == "publish") {
            std::string out = Option(argc, argv, "--out"), base = Option(argc, argv, "--base-url");
            if (argc < 6 || std::string(argv[2]).starts_with("--") || std::string(argv[3]).starts_with("--") ||
                out.empty())
                return Usage();
            if (base.empty()) {
                pv::CatalogueOptions options;
                options.loadTables = false;
                std::string index = pv::Catalogue::Load(options)->PATCH_INDEX_URL;
                base = index.substr(0, index.rfind('/') + 1);
            }
            if (!base.ends_with('/')) base += '/';
            auto steps = pv::data::Publish(argv[2], argv[3], out, base);
            for (const auto& step : steps)
                std::cout << "{\"db\":\"" << step.key << "\",\"from\":" << step.from << ",\"to\":" << step.to
                          << ",\"changes\":" << step.changes << ",\"script\":\"" << step.script
                          << "\",\"stamped\":" << (step.stamped ? "true" : "false") << "}\n";
            std::cout << "{\"published\":" << steps.size() << "}\n";
            return 0;
        }
        if (command == "check" && argc == 3) {
            auto problems = pv::data::CheckDataFolder(argv[2]);
            for (const auto& p : problems) std::cout << p << "\n";
            if (!problems.empty()) {
                std::cout << problems.size() << " problem(s) in " << argv[2] << "\n";
                return 1;
            }
            std::cout << argv[2] << ": ok\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "pothivan-data: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
