// Account client benchmark against the loopback stand-in service: upload and download of backup
// archives of several sizes (the client streams the upload from the file and holds the download
// in memory), listing 1,000 stored backups, and one pairing poll. Loopback only, so the figures
// are the client's and the stand-in's own costs, not the network's.
//   pothivan_account_bench
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/init.h>

#include "account_server.h"
#include "core/account/client.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
}  // namespace

int main() {
    wxInitializer wx;
    pv::test::AccountServer server;
    server.AddUser("bench", "pw");
    fs::path work = fs::temp_directory_path() / "pothivan-account-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    auto store = std::make_shared<pv::account::TokenStore>(work / "account.cfg");
    pv::account::AccountClient client(server.BaseUrl(), store);
    auto start = Clock::now();
    client.Login("bench", "pw");
    std::printf("login: %.1f ms\n", Ms(start));

    for (int mb : {1, 16, 64}) {
        fs::path file = work / "archive.pvz";
        {
            std::ofstream out(file, std::ios::binary);
            std::string chunk(1 << 20, '\0');
            for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = char((i * 2654435761u) >> 24);
            for (int i = 0; i < mb; ++i) out.write(chunk.data(), std::streamsize(chunk.size()));
        }
        start = Clock::now();
        client.Upload(file, "backup.pvz");
        double up = Ms(start);
        long long pk = server.Backups().back().pk;
        start = Clock::now();
        std::string bytes = client.Download(pk);
        double down = Ms(start);
        std::printf("%3d MB: upload %.0f ms (%.0f MB/s), download %.0f ms (%.0f MB/s)%s\n", mb, up, mb / up * 1000,
                    down, mb / down * 1000, bytes.size() == std::size_t(mb) << 20 ? "" : " SIZE MISMATCH");
        client.DeleteBackup(pk);
    }

    for (int i = 0; i < 1000; ++i)
        server.AddBackup(i % 3 ? "pc" : "android", "user_data/backup-" + std::to_string(i) + ".pvz",
                         "2026-12-" + std::to_string(10 + i % 20) + "T10:00:00Z", "");
    for (bool asText : {false, true}) {
        server.SetListForm(asText, false);
        start = Clock::now();
        auto rows = client.ListBackups();
        std::printf("list of %zu backups (items %s): %.1f ms\n", rows.size(), asText ? "as text" : "as array",
                    Ms(start));
    }

    start = Clock::now();
    const int polls = 100;
    for (int i = 0; i < polls; ++i) client.DesktopPoll(pv::test::AccountServer::DEVICE_CODE);
    std::printf("pairing poll: %.2f ms each\n", Ms(start) / polls);
    fs::remove_all(work);
    return 0;
}
