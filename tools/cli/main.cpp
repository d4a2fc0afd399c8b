// pothivan-cli: the command-line front end, for users who script and for checking the data.
//   pothivan-cli page EDITION VOLUME PAGE [--data DIR]
//   pothivan-cli compare EDITION VOLUME PAGE ITEM TARGET [--data DIR]
//   pothivan-cli search EDITION KEYWORDS [--volumes 1,2,...] [--buddhawaj] [--page N] [--plain] [--data DIR]
//   pothivan-cli update check|apply [--user-dir DIR] [--index-url URL] [--data DIR]
//     (--user-dir is the user data folder in every command; update patches its databases folder)
//   pothivan-cli print EDITION VOLUME FIRST LAST --pdf FILE [--separators] [--data DIR]
//   pothivan-cli save EDITION VOLUME FIRST LAST --text FILE [--separators] [--data DIR]
//   pothivan-cli dict pali-thai|thai|pali-english WORD [--data DIR]
//   pothivan-cli lookup WORD [--data DIR]
//   pothivan-cli search-compare EDITION1 TEXT1 EDITION2 TEXT2 [--data DIR]
//   pothivan-cli export FILE [--user-dir DIR]
//   pothivan-cli import FILE [--user-dir DIR]
//   pothivan-cli services [--account-url URL] [--download-url URL] [--user-dir DIR]
// Output: JSON, one object per line, UTF-8. Errors go to standard error with exit code 1
// (2 for wrong usage).
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/init.h>
#include <nlohmann/json.hpp>

#include "backup/backup_archive.h"
#include "backup/import_stage.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "catalogue/service_settings.h"
#include "compare/matching.h"
#include "dict/dictionary.h"
#include "dict/word_lookup.h"
#include "read/model.h"
#include "read/page_export.h"
#include "search/edition_models.h"
#include "updates/patcher.h"
#include "updates/release.h"
#include "utils/file_io.h"
#include "utils/web_address.h"

namespace {

int Usage() {
    std::cerr << "usage: pothivan-cli page EDITION VOLUME PAGE [--data DIR]\n"
                 "       pothivan-cli compare EDITION VOLUME PAGE ITEM TARGET [--data DIR]\n"
                 "       pothivan-cli search EDITION KEYWORDS [--volumes 1,2,...] [--buddhawaj] [--page N]\n"
                 "                           [--plain] [--data DIR]\n"
                 "       pothivan-cli update check|apply [--user-dir DIR] [--index-url URL] [--data DIR]\n"
                 "       pothivan-cli update release [--user-dir DIR]\n"
                 "       pothivan-cli print EDITION VOLUME FIRST LAST --pdf FILE [--separators] [--data DIR]\n"
                 "       pothivan-cli save EDITION VOLUME FIRST LAST --text FILE [--separators] [--data DIR]\n"
                 "       pothivan-cli dict pali-thai|thai|pali-english WORD [--data DIR]\n"
                 "       pothivan-cli lookup WORD [--data DIR]\n"
                 "       pothivan-cli search-compare EDITION1 TEXT1 EDITION2 TEXT2 [--data DIR]\n"
                 "       pothivan-cli export FILE [--user-dir DIR]\n"
                 "       pothivan-cli import FILE [--user-dir DIR]\n"
                 "       pothivan-cli services [--account-url URL] [--download-url URL] [--user-dir DIR]\n"
                 "           --user-dir: the user data folder, in every command (default: the one the\n"
                 "           application uses); update patches the copies in its databases folder, as\n"
                 "           the application does, and refuses a --user-dir that is the --data folder\n"
                 "           update --index-url: https, or http on the loopback interface (default:\n"
                 "           the settings' download host)\n"
                 "           update release: the newest release from the web site's manifest (else the\n"
                 "           download host's), and whether the window would offer it\n"
                 "           --plain: the search statement with SQLite's own LIKE (the same results,\n"
                 "           slower; for comparison)\n"
                 "           export/import FILE: a .pvz backup, or a phone backup (.json of the iOS\n"
                 "           app, .js of the Android app) to import; an import changes the folder all\n"
                 "           at once or not at all\n"
                 "           services: shows the account and update addresses in use; --account-url and\n"
                 "           --download-url set them (https, or http to this machine; \"\" for the build's)\n";
    return 2;
}

// Whether the user data folder, or its databases folder, is the folder of the shipped databases
// (--data, else the one beside the program).
bool SameFolderAsData(const std::string& userDir, const std::optional<std::string>& data) {
    namespace fs = std::filesystem;
    fs::path resources = data ? fs::path(*data) : pv::ExecutableDir() / "resources";
    auto resolved = [](const fs::path& p) {
        std::error_code ec;
        fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
        r = (ec ? fs::absolute(p) : r).lexically_normal();
        return r.has_filename() ? r : r.parent_path();  // no trailing separator
    };
    fs::path shipped = resolved(resources);
    return resolved(userDir) == shipped || resolved(fs::path(userDir) / pv::USER_DB_DIR_NAME) == shipped;
}

nlohmann::json PendingJson(const pv::updates::PendingEntry& entry) {
    nlohmann::json steps = nlohmann::json::array();
    for (const auto& step : entry.patch.chain)
        steps.push_back({{"from", step.from}, {"to", step.to}, {"url", step.url}});
    return {{"db", entry.key},
            {"from", entry.patch.chain.front().from},
            {"to", entry.patch.chain.back().to},
            {"steps", steps}};
}

// update release: the release check of the search window, without the dialog.
int RunReleaseCheck(const pv::Catalogue& cat) {
    namespace up = pv::updates;
    auto manifest = up::fetch_update_manifest();
    if (!manifest) {
        std::cerr << "pothivan-cli: no release manifest at " << cat.LATEST_INFO_URL << " nor at "
                  << cat.LATEST_INFO_FALLBACK_URL << "\n";
        return 1;
    }
    auto skipped = up::ReadSkippedVersion(cat.SKIP_VERSION_FILE);
    nlohmann::json line = {{"latest_version", manifest->latest_version},
                           {"installed", pv::VERSION},
                           {"skipped", skipped ? nlohmann::json(*skipped) : nlohmann::json()},
                           {"offer", up::ShouldOfferRelease(*manifest, pv::VERSION, skipped)},
                           {"downloads", manifest->downloads}};
    if (auto url = up::ChooseDownload(manifest->downloads, up::CurrentPlatform())) line["download"] = *url;
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

// update check / update apply: the patcher of the update dialogs, on this installation and the
// per-user copies in the databases folder of the user data folder.
int RunUpdate(const std::string& command, const std::optional<std::string>& indexUrl) {
    namespace up = pv::updates;
    const pv::Catalogue& cat = pv::Cat();
    if (command == "release") return RunReleaseCheck(cat);
    up::PatchPlace place = up::PatchPlace::Of(cat);
    std::string url = indexUrl ? *indexUrl : cat.PATCH_INDEX_URL;
    // What an interrupted earlier apply left there.
    up::CleanPatchLeftovers(place.userDbDir);
    // The window treats an index it cannot download as nothing pending; here that is an error.
    auto pending = up::check_pending(url, {}, place);
    for (const auto& entry : pending) std::cout << PendingJson(entry).dump() << "\n";
    if (command == "check") {
        std::cout << nlohmann::json{{"pending", pending.size()}}.dump() << "\n";
        return 0;
    }
    auto results = up::apply_pending(pending, {}, place.userDbDir);
    int failed = 0;
    for (const auto& entry : pending) {
        auto it = results.find(entry.key);
        bool ok = it != results.end() && it->second == "ok";
        nlohmann::json line = {{"db", entry.key}, {"ok", ok}};
        if (!ok) {
            ++failed;
            line["error"] = it == results.end() ? "?" : it->second;
        }
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    std::cout << nlohmann::json{{"applied", int(pending.size()) - failed}, {"failed", failed}}.dump() << "\n";
    return failed ? 1 : 0;
}

// export / import: the search window's backup commands on a data directory.
int RunBackup(const std::string& command, const std::string& file, const std::filesystem::path& dataDir) {
    namespace bk = pv::backup;
    auto dump = [](const nlohmann::json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    try {
        // What an import or export killed earlier left is completed or removed first.
        bk::RecoverTransfers(dataDir);
        if (command == "export") {
            auto written = bk::BuildBackupZip(dataDir, file);
            std::cout << dump({{"file", file},
                               {"user_dir", dataDir.string()},
                               {"members", written.members},
                               {"bytes", written.bytes},
                               {"skipped", written.skipped}})
                      << "\n";
            return 0;
        }
        auto s = bk::ImportBackupFile(file, dataDir);
        if (s.kind == "none") {
            std::cerr << "pothivan-cli: import failed: nothing imported: " << file
                      << " is not a backup (its name ends in none of .pvz, .json, .js)\n";
            return 1;
        }
        std::cout << dump({{"file", file},
                           {"user_dir", dataDir.string()},
                           {"kind", s.kind},
                           {"files", s.files},
                           {"notes", s.notes},
                           {"history", s.history},
                           {"compare_entries", s.compareEntries},
                           {"compare_read_items", s.compareReadItems},
                           {"bookmarks", s.bookmarks},
                           {"marks", s.marks},
                           {"tidied", s.tidied},
                           {"problems", s.problems}})
                  << "\n";
        return 0;
    } catch (const bk::BackupError& e) {
        std::cerr << "pothivan-cli: " << command << " failed"
                  << (e.kind() == bk::BackupError::Kind::NotABackup ? " (not a backup)" : "") << ": " << e.what()
                  << "\n";
        return 1;
    }
}

// Wrong use of the command line: exit code 2, the message names the argument.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// search-compare: the comparison of the search-and-compare window, its pairs in grid order.
int RunSearchCompare(const std::string& code1, const std::string& text1, const std::string& code2,
                     const std::string& text2) {
    for (auto [code, name] : {std::pair{&code1, "EDITION1"}, std::pair{&code2, "EDITION2"}})
        if (!pv::search::SearchModelCreator::CreateForCode({}, *code))
            throw UsageError(std::string(name) + ": no search for edition '" + *code + "'");
    auto texts = pv::compare::TrimTexts(text1, text2);
    if (!pv::compare::CanCompare(texts))
        throw UsageError(texts.first.empty() ? "TEXT1: empty" : "TEXT2: empty without its '~'");
    auto comparison = pv::compare::Compare(code1, text1, code2, text2);
    std::cout << nlohmann::json{{"pairs", comparison.pairs.size()},
                                {"count1", comparison.count1},
                                {"count2", comparison.count2}}
                     .dump()
              << "\n";
    for (const auto& p : comparison.pairs)
        std::cout << nlohmann::json{p.volume1, p.page1, p.item1, p.volume2, p.page2, p.item2}.dump() << "\n";
    return 0;
}

// A whole number given as the argument `name`.
int Number(const std::string& text, const std::string& name) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size()) throw UsageError(name + ": not a whole number: '" + text + "'");
    return n;
}

// A number read from an edition database (not given by the user).
int Number(const std::string& text) {
    std::size_t used = 0;
    int n = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument("not a whole number: " + text);
    return n;
}

// The volume argument `name` checked against the edition of `model`.
void CheckVolume(pv::read::Model& model, int volume, const std::string& name) {
    if (model.GetTotalPages(volume) <= 0)
        throw UsageError(name + ": " + model.Code() + " has no volume " + std::to_string(volume));
}

// dict: the dictionary windows' look-up of a typed word, then the entry of each listed word.
int RunDict(const std::string& code, const std::string& word) {
    auto kind = pv::dict::KindOfName(code);
    if (!kind) throw UsageError("CODE: not a dictionary: '" + code + "' (pali-thai, thai or pali-english)");
    auto dictionary = pv::dict::Dictionary::OpenInstalled(*kind);
    if (!dictionary->Problem().empty()) throw std::runtime_error(dictionary->Problem());
    auto found = dictionary->LookUp(word);
    auto print = [](const nlohmann::json& line) {
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    };
    // The entries are made before anything is printed, so that a failure prints nothing.
    std::vector<nlohmann::json> lines;
    for (const auto& listed : found.words) {
        auto entry = dictionary->EntryOf(listed);
        lines.push_back({{"head", listed.head}, {"entry", entry ? nlohmann::json(*entry) : nlohmann::json()}});
    }
    print({{"rows", found.words.size()}});
    for (const auto& line : lines) print(line);
    return 0;
}

// lookup: the word look-up of the reading panels' pop-up, one line per definition in its order.
int RunLookup(const std::string& word) {
    auto lookup = pv::dict::WordLookup::OpenInstalled();
    if (!lookup->Problem().empty()) throw std::runtime_error("word look-up is not installed: " + lookup->Problem());
    auto found = lookup->LookUp(word);
    auto print = [](const nlohmann::ordered_json& line) {
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    };
    print({{"rows", found.size()}});
    for (const auto& d : found)
        print({{"form", d.form},
               {"lemma", d.lemma},
               {"pos", d.pos},
               {"construction", d.construction},
               {"meaning", d.meaning}});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    std::vector<std::string> args;
    std::optional<std::string> data, volumes, resultPage, userDir, indexUrl, pdfFile, textFile, accountUrl, downloadUrl;
    bool buddhawaj = false, separators = false, plain = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::optional<std::string>* option = a == "--data"           ? &data
                                             : a == "--volumes"      ? &volumes
                                             : a == "--page"         ? &resultPage
                                             : a == "--user-dir"     ? &userDir
                                             : a == "--index-url"    ? &indexUrl
                                             : a == "--pdf"          ? &pdfFile
                                             : a == "--text"         ? &textFile
                                             : a == "--account-url"  ? &accountUrl
                                             : a == "--download-url" ? &downloadUrl
                                                                     : nullptr;
        if (option) {
            if (i + 1 >= argc) {
                std::cerr << "pothivan-cli: " << a << ": needs a value\n";
                return Usage();
            }
            *option = argv[++i];
        } else if (a == "--separators") {
            separators = true;
        } else if (a == "--buddhawaj") {
            buddhawaj = true;
        } else if (a == "--plain") {
            plain = true;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return Usage();
    const bool update = args[0] == "update";
    const bool backup = args[0] == "export" || args[0] == "import";
    const bool services = args[0] == "services";
    if (services && args.size() != 1) return Usage();
    if (!services && (accountUrl || downloadUrl)) return Usage();
    for (const auto* url : {&accountUrl, &downloadUrl})
        if (*url && !url->value().empty() && !pv::IsHttpsOrLocalHttp(pv::TrimServiceUrl(**url))) {
            std::cerr << "pothivan-cli: " << **url << ": the address must be https (http only on this machine)\n";
            return 2;
        }
    if (update && (args.size() != 2 || (args[1] != "check" && args[1] != "apply" && args[1] != "release")))
        return Usage();
    if (update && args[1] == "release" && indexUrl) return Usage();
    if (backup && args.size() != 2) return Usage();
    if ((!update && !backup && !services && userDir) || (!update && indexUrl)) return Usage();
    const bool print = args[0] == "print", save = args[0] == "save";
    if ((print || save) && args.size() != 5) return Usage();
    if ((print && (!pdfFile || textFile)) || (save && (!textFile || pdfFile)) ||
        (!print && !save && (pdfFile || textFile)))
        return Usage();
    if (indexUrl && !pv::IsHttpsOrLocalHttp(*indexUrl)) {
        std::cerr << "pothivan-cli: the index URL must be https (http only on this machine)\n";
        return 2;
    }
    if (update && userDir && SameFolderAsData(*userDir, data)) {
        std::cerr << "pothivan-cli: --user-dir is the data folder (--data): the shipped databases would be "
                     "patched in place\n";
        return 2;
    }
    try {
        pv::CatalogueOptions options;
        if (data) options.resourcesDir = *data;
        options.loadTables = !update && !backup && !services && args[0] != "lookup";
        // A command reads only the tables it uses: its first output does not wait for the rest.
        options.tablesOnFirstUse = true;
        if ((backup || update || services) && userDir) options.dataPath = std::filesystem::absolute(*userDir);
        pv::SetCatalogue(pv::Catalogue::Load(options));
        pv::SetUpMessageCatalogue(pv::Cat().RESOURCES_DIR);

        if (update) return RunUpdate(args[1], indexUrl);
        if (backup) return RunBackup(args[0], args[1], pv::Cat().DATA_PATH);
        if (services) {
            if (accountUrl || downloadUrl) {
                pv::ServiceSettings settings = pv::LoadServiceSettings(pv::Cat().CONFIG_PATH);
                if (accountUrl) settings.accountUrl = pv::TrimServiceUrl(*accountUrl);
                if (downloadUrl) settings.downloadUrl = pv::TrimServiceUrl(*downloadUrl);
                pv::SaveServiceSettings(pv::Cat().CONFIG_PATH, settings);
                pv::SetCatalogue(pv::Catalogue::Load(options));  // the addresses now in use
            }
            const pv::Catalogue& cat = pv::Cat();
            std::cout << nlohmann::json{{"account_url", cat.ACCOUNT_BASE_URL},
                                        {"patch_index_url", cat.PATCH_INDEX_URL},
                                        {"release_manifest_fallback_url", cat.LATEST_INFO_FALLBACK_URL}}
                             .dump()
                      << "\n";
            return 0;
        }
        if (args[0] == "dict" && args.size() == 3) return RunDict(args[1], args[2]);
        if (args[0] == "lookup" && args.size() == 2) return RunLookup(args[1]);
        if (args[0] == "page" && args.size() == 4) {
            int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE");
            pv::read::Model model(args[1]);
            int section = model.GetSection(volume, page);
            auto [title, subtitle] = model.GetTitles(volume, section);
            nlohmann::json out = {{"edition", model.Code()},
                                  {"volume", volume},
                                  {"page", page},
                                  {"items", model.GetItems(volume, page)},
                                  {"section", section},
                                  {"formatter", model.GetFormatter(volume, page)},
                                  {"title", title},
                                  {"subtitle", subtitle},
                                  {"text", model.GetPage(volume, page)}};
            std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            return 0;
        }
        if (print || save) {
            // The same document and text as the reading window's print and save.
            int volume = Number(args[2], "VOLUME"), first = Number(args[3], "FIRST"), last = Number(args[4], "LAST");
            pv::read::Model model(args[1]);
            CheckVolume(model, volume, "VOLUME");
            int pages = model.GetTotalPages(volume);
            for (auto [page, name] : {std::pair{first, "FIRST"}, std::pair{last, "LAST"}})
                if (page < 1 || page > pages)
                    throw UsageError(std::string(name) + ": volume " + args[2] + " has pages 1 to " +
                                     std::to_string(pages) + ", not " + std::to_string(page));
            pv::read::PageRange range{first - 1, last - 1, separators, false};
            if (print) {
                std::string error =
                    pv::read::ConvertHtmlToPdf(pv::read::MakePrintDocument(model, volume, range), *pdfFile);
                if (!error.empty()) throw std::runtime_error("printing failed: " + error);
            } else {
                pv::WriteFileAtomically(*textFile, pv::read::MakeSavedText(model, volume, range));
            }
            std::cout << nlohmann::json{{"edition", model.Code()},
                                        {"volume", volume},
                                        {"pages", pv::read::PageNumbers(range)},
                                        {"file", print ? *pdfFile : *textFile}}
                             .dump()
                      << "\n";
            return 0;
        }
        if (args[0] == "compare" && args.size() == 6) {
            int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE"), item = Number(args[4], "ITEM");
            pv::read::Model model(args[1]);
            CheckVolume(model, volume, "VOLUME");
            auto pivot = model.ConvertToPivot(volume, page, item);
            pv::VolumeAndPage target;
            if (pivot.volume != 0) {
                model.SetCode(args[5]);
                target = model.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
            } else {
                pv::read::Model check(args[5]);  // an unknown target is still an error
            }
            nlohmann::json out = {{"pivot", {pivot.volume, pivot.item, pivot.sub}},
                                  {"volume", target.volume},
                                  {"page", target.volume ? target.page : 0}};
            std::cout << out.dump() << "\n";
            return 0;
        }
        if (args[0] == "search-compare" && args.size() == 5)
            return RunSearchCompare(args[1], args[2], args[3], args[4]);
        if (args[0] == "search" && args.size() == 3) {
            auto model = pv::search::SearchModelCreator::CreateForCode({}, args[1]);
            if (!model) throw std::invalid_argument("no search for edition " + args[1]);
            if (volumes) {
                model->Mode = pv::MODE_CUSTOM;
                const std::string& list = *volumes;
                const int count = int(model->Volumes.size());
                for (std::size_t start = 0;;) {
                    auto comma = list.find(',', start);
                    int volume =
                        Number(list.substr(start, comma == std::string::npos ? comma : comma - start), "--volumes");
                    if (volume < 1 || volume > count)
                        throw UsageError("--volumes: " + args[1] + " has volumes 1 to " + std::to_string(count) +
                                         ", not " + std::to_string(volume));
                    model->SelectedVolumes.push_back(volume - 1);
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
            }
            std::optional<int> page;
            if (resultPage) page = Number(*resultPage, "--page");
            model->StartNewSearch(args[2]);
            auto worker = model->MakeWorker(args[2], buddhawaj && model->HasBuddhawaj());
            // --plain: the statement as it stands, every column read; else the fast operator with
            // compact records (the result page reads its own page texts).
            model->Results = plain ? worker->Run(pv::search::LikeOperator::Sqlite, pv::search::RecordContent::Whole)
                                   : worker->Run(pv::search::LikeOperator::Fast, pv::search::RecordContent::Compact);
            if (page && (*page < 1 || *page > model->GetPages()))
                throw UsageError("--page: no result page " + *resultPage + " (" + std::to_string(model->GetPages()) +
                                 " pages)");
            std::cout << nlohmann::json{{"results", model->Results.size()}}.dump() << "\n";
            // One line per result, numbers only: written directly, in the form (and key order)
            // of the JSON library's output, without building an object per line.
            std::string lines;
            int number = 0;
            for (const auto& r : model->Results) {
                lines += "{\"items\":[";
                std::istringstream words(r.items);
                std::string word;
                for (bool first = true; words >> word; first = false)
                    lines += (first ? "" : ",") + std::to_string(Number(word));
                lines += "],\"number\":" + std::to_string(++number) + ",\"page\":" + std::to_string(Number(r.page)) +
                         ",\"volume\":" + std::to_string(Number(r.volume)) + "}\n";
            }
            std::cout << lines;
            if (page) {
                model->DisplayNow(*page);
                std::cout << model->MakeHtmlResults(*page) << "\n";
            }
            return 0;
        }
    } catch (const UsageError& e) {
        std::cerr << "pothivan-cli: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "pothivan-cli: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
