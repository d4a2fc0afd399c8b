// update and export/import: the update dialogs' patcher and release check, and the search
// window's backup commands, on the user data folder.
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/backup/backup_archive.h"
#include "core/backup/import_stage.h"
#include "core/catalogue/catalogue.h"
#include "core/updates/patcher.h"
#include "core/updates/release.h"
#include "operations.h"

namespace pv::cli {

namespace {

nlohmann::json PendingJson(const updates::PendingEntry& entry) {
    nlohmann::json steps = nlohmann::json::array();
    for (const auto& step : entry.patch.chain)
        steps.push_back({{"from", step.from}, {"to", step.to}, {"url", step.url}});
    return {{"db", entry.key},
            {"from", entry.patch.chain.front().from},
            {"to", entry.patch.chain.back().to},
            {"steps", steps}};
}

// update release: the release check of the search window, without the dialog.
int RunReleaseCheck(const Catalogue& cat, const UserDataPaths& user) {
    namespace up = updates;
    auto manifest = up::FetchUpdateManifest();
    if (!manifest) {
        std::cerr << "pothivan-cli: no release manifest at " << cat.latestInfoUrl << " nor at "
                  << cat.latestInfoFallbackUrl << "\n";
        return 1;
    }
    auto skipped = up::ReadSkippedVersion(user.skipVersionFile);
    nlohmann::json line = {{"latest_version", manifest->latestVersion},
                           {"installed", VERSION},
                           {"skipped", skipped ? nlohmann::json(*skipped) : nlohmann::json()},
                           {"offer", up::ShouldOfferRelease(*manifest, VERSION, skipped)},
                           {"downloads", manifest->downloads}};
    if (auto url = up::ChooseDownload(manifest->downloads, up::CurrentPlatform())) line["download"] = *url;
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace

// update check / update apply: the patcher of the update dialogs, on this installation and the
// per-user copies in the databases folder of the user data folder.
int RunUpdate(const Invocation& in) {
    namespace up = updates;
    const UserDataPaths user = LoadCatalogue(in, {.userDir = true});
    const Catalogue& cat = Cat();
    const std::string& command = in.words[1];
    if (command == "release") return RunReleaseCheck(cat, user);
    up::PatchPlace place = up::PatchPlace::Of(cat, user.userDbDir);
    std::string url = in.indexUrl ? *in.indexUrl : cat.patchIndexUrl;
    // What an interrupted earlier apply left there.
    up::CleanPatchLeftovers(place.userDbDir);
    // The window treats an index it cannot download as nothing pending; here that is an error.
    auto pending = up::CheckPending(url, {}, place);
    for (const auto& entry : pending) std::cout << PendingJson(entry).dump() << "\n";
    if (command == "check") {
        std::cout << nlohmann::json{{"pending", pending.size()}}.dump() << "\n";
        return 0;
    }
    auto results = up::ApplyPending(pending, {}, place.userDbDir);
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

// export / import: the search window's backup commands on the user data folder.
int RunBackup(const Invocation& in) {
    namespace bk = backup;
    const std::string &command = in.words[0], &file = in.words[1];
    const std::filesystem::path dataDir = LoadCatalogue(in, {.userDir = true}).root;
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
                  << (e.GetKind() == bk::BackupError::Kind::NotABackup ? " (not a backup)" : "") << ": " << e.what()
                  << "\n";
        return 1;
    }
}

}  // namespace pv::cli
