// Load on the service program: 200 clients at once, each signing in with the program's account
// client, uploading a 1 MB backup, listing and downloading it. Prints requests per second, p50
// and p99 latency per kind of request, the server's peak memory, and the ratio of the upload
// latency to a local 1 MB write and flush (the reference of this machine). Then a second round
// of uploads is cut by kill -9: after a restart every completed upload is listed and identical,
// and no partial one is listed.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "core/account/client.h"
#include "core/backup/backup_archive.h"
#include "core/utils/file_io.h"
#include "server/secrets.h"
#include "server/sqlite_account_store.h"
#include "server_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pv::account::AccountClient;
using pv::account::TokenStore;

namespace {

// Sets the number of threads, accounts and archives per round. The second round is cut once half
// of them, 100, have their reply.
constexpr int CLIENTS = 200;
const std::string PASSWORD = "bench password 1";

// Client threads add to this at the same time, so Add holds the lock. main reads ms without it,
// which is sound only because the threads have been joined by then.
struct Samples {
    std::mutex mutex;
    std::map<std::string, std::vector<double>> ms;
    void Add(const std::string& kind, double value) {
        std::lock_guard lock(mutex);
        ms[kind].push_back(value);
    }
};

// Takes a copy, so sorting leaves the caller's order alone. The index is p times the size, cut to
// a whole number: with 200 samples p50 reads index 100 and p99 index 198. The min keeps p = 1
// inside the vector.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Works only while the process exists, since its /proc entry goes with it. stol skips the blanks
// after the six-character key and stops before the unit; -1 means no such line was read.
long PeakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

// Records the time of f under kind and passes its result on. If f throws, finish is not reached,
// so a failed request leaves no sample.
template <class F>
auto Timed(Samples& samples, const std::string& kind, F&& f) {
    auto start = Clock::now();
    auto finish = [&] { samples.Add(kind, std::chrono::duration<double, std::milli>(Clock::now() - start).count()); };
    // A void result cannot be held in a variable, so such calls, like Upload's lambda, need a
    // branch of their own.
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        finish();
    } else {
        auto result = f();
        finish();
        return result;
    }
}

// A backup archive of about 1 MB of incompressible bytes, different for every client and round.
fs::path MakeArchive(const fs::path& dir, int client, int round) {
    fs::path source = dir / ("src-" + std::to_string(client) + "-" + std::to_string(round));
    std::string noise(1 << 20, '\0');
    // The factor differs for each client and round (client 0 gives 1 and 2, client 1 gives 8 and
    // 9) and is never zero. A zero state would stay zero through the shifts below and fill the
    // file with zeros.
    std::uint64_t x = 0x9E3779B97F4A7C15ull * std::uint64_t(client * 7 + round + 1);
    for (auto& c : noise) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x);
    }
    fs::create_directories(source / "config");
    pv::WriteFileAtomically(source / "config" / "noise.cfg", noise);
    fs::path archive = dir / ("backup-" + std::to_string(client) + "-" + std::to_string(round) + ".pvz");
    pv::backup::BuildBackupZip(source, archive);
    fs::remove_all(source);
    return archive;
}

// The mean of five writes over the same file, not a median, so one slow write shifts the figure.
double ReferenceMs(const fs::path& dir) {
    std::string block(1 << 20, 'r');
    auto start = Clock::now();
    for (int i = 0; i < 5; ++i) pv::WriteFileAtomically(dir / "reference.bin", block);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 5;
}

}  // namespace

int main() {
    pv::server::InitSecrets();
    fs::path dir = fs::temp_directory_path() / ("pothivan-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path data = dir / "data";
    fs::create_directories(data);
    // Port 0 lets the system pick a free port, so clients must ask BaseUrl() for the address. The
    // size limits leave room for both archives of an account, about 2 MB together.
    pv::WriteFileAtomically(dir / "server.toml", "data = \"" + data.string() +
                                                     "\"\nlisten = \"127.0.0.1:0\"\n"
                                                     "[limits]\nthreads = 64\nmax_file_mb = 4\nquota_mb = 16\n"
                                                     "[rate]\naddress_per_minute = 0\nsign_in_per_minute = 0\n");
    {
        // The accounts, made straight in the store: one password hash with the service's cost.
        pv::server::SqliteAccountStore store(data / "accounts.sqlite");
        std::string hash = pv::server::HashPassword(PASSWORD);
        // The store closes at the end of this block, before the server process starts on the same
        // data folder.
        for (int i = 0; i < CLIENTS; ++i)
            store.CreateUser("user" + std::to_string(i), "user" + std::to_string(i) + "@example.org", hash, true,
                             nullptr);
    }
    // All archives are built before the clock starts, so their making is in no figure.
    std::vector<fs::path> first(CLIENTS), second(CLIENTS);
    for (int i = 0; i < CLIENTS; ++i) {
        first[std::size_t(i)] = MakeArchive(dir, i, 0);
        second[std::size_t(i)] = MakeArchive(dir, i, 1);
    }
    // Measured before the server starts, so its load does not slow the reference.
    const double reference = ReferenceMs(dir);

    auto server = std::make_unique<pv::test::ServerProcess>(
        POTHIVAN_SERVER, std::vector<std::string>{"--config", (dir / "server.toml").string()}, dir / "server.log");
    Samples samples;
    std::atomic<int> failures{0}, lost{0};
    // Each thread writes only its own element, so no lock is needed.
    std::vector<std::string> tokens(CLIENTS);
    auto start = Clock::now();
    {
        std::vector<std::thread> clients;
        for (int i = 0; i < CLIENTS; ++i)
            clients.emplace_back([&, i] {
                // An exception leaving a thread would end the whole program; here it counts as one
                // failed client, whose remaining steps are skipped.
                try {
                    // The second round opens the same file again and uploads without signing in.
                    auto store = std::make_shared<TokenStore>(dir / ("account-" + std::to_string(i) + ".cfg"));
                    AccountClient client(server->BaseUrl(), store);
                    tokens[std::size_t(i)] =
                        Timed(samples, "sign-in", [&] { return client.Login("user" + std::to_string(i), PASSWORD); });
                    Timed(samples, "upload", [&] { client.Upload(first[std::size_t(i)], "first.pvz"); });
                    auto rows = Timed(samples, "list", [&] { return client.ListBackups("pc"); });
                    // A new account with one upload must list exactly one backup; any other count
                    // is a loss, and the download is skipped.
                    if (rows.size() != 1) {
                        ++lost;
                        return;
                    }
                    auto bytes = Timed(samples, "download", [&] { return client.Download(rows[0].pk); });
                    if (bytes != pv::ReadWholeFile(first[std::size_t(i)])) ++lost;
                } catch (const std::exception& e) {
                    ++failures;
                    std::cerr << "client " << i << ": " << e.what() << "\n";
                }
            });
        for (auto& t : clients) t.join();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before the kill below; the mark is a peak, so it still holds after the load has ended.
    long peakKb = PeakKb(server->Pid());
    // Counts only requests that succeeded: 800 when all 200 clients complete their four.
    std::size_t requests = 0;
    for (auto& [kind, v] : samples.ms) requests += v.size();
    std::printf("server load: %d clients, %zu requests in %.2f s: %.1f requests/s\n", CLIENTS, requests, seconds,
                double(requests) / seconds);
    for (auto& [kind, v] : samples.ms)
        std::printf("  %-9s n=%3zu  p50 %8.1f ms  p99 %8.1f ms\n", kind.c_str(), v.size(), Percentile(v, 0.5),
                    Percentile(v, 0.99));
    std::printf("  peak server memory (VmHWM): %.1f MB\n", double(peakKb) / 1024);
    std::printf("  reference: local 1 MB write and flush %.2f ms; upload p50 / reference = %.1f\n", reference,
                Percentile(samples.ms["upload"], 0.5) / reference);
    std::printf("  failed clients: %d, lost or changed backups: %d\n", failures.load(), lost.load());

    // Second round: uploads cut by kill -9 once about half of them have completed.
    std::mutex doneMutex;
    std::map<int, long long> completed;  // client -> pk of the second upload
    // Counts clients that are through, whether their upload succeeded or threw, while completed
    // holds only those that got a reply.
    std::atomic<int> finished{0};
    {
        std::vector<std::thread> clients;
        for (int i = 0; i < CLIENTS; ++i)
            clients.emplace_back([&, i] {
                try {
                    auto store = std::make_shared<TokenStore>(dir / ("account-" + std::to_string(i) + ".cfg"));
                    AccountClient client(server->BaseUrl(), store, std::chrono::milliseconds(10000));
                    auto reply = client.Upload(second[std::size_t(i)], "second.pvz");
                    // Taken after the upload returns, so the uploads themselves still overlap.
                    std::lock_guard lock(doneMutex);
                    completed[i] = reply["pk"].get<long long>();
                } catch (const std::exception&) {}
                ++finished;
            });
        while (true) {
            {
                std::lock_guard lock(doneMutex);
                if (completed.size() >= CLIENTS / 2) break;
            }
            // Without this test the loop would never end if more than half of the uploads failed.
            if (finished == CLIENTS) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The signal must come before the joins; waiting first would let the remaining uploads
        // finish and nothing would be cut.
        kill(server->Pid(), SIGKILL);
        for (auto& t : clients) t.join();
        server->Kill();
    }
    // Same configuration and data folder, so this start has to cope with what the kill left
    // behind. The port may differ, so the clients below ask for the address again.
    server = std::make_unique<pv::test::ServerProcess>(
        POTHIVAN_SERVER, std::vector<std::string>{"--config", (dir / "server.toml").string()}, dir / "server2.log");
    int missing = 0, partial = 0, extra = 0;
    for (int i = 0; i < CLIENTS; ++i) {
        auto store = std::make_shared<TokenStore>(dir / ("account-" + std::to_string(i) + ".cfg"));
        AccountClient client(server->BaseUrl(), store);
        if (!store->IsLoggedIn()) client.Login("user" + std::to_string(i), PASSWORD);
        auto rows = client.ListBackups();
        // Starts true for a client that never got a reply, so only an acknowledged upload can
        // count as missing.
        bool sawCompleted = !completed.count(i);
        for (const auto& row : rows) {
            std::string bytes = client.Download(row.pk);
            bool isFirst = bytes == pv::ReadWholeFile(first[std::size_t(i)]);
            bool isSecond = bytes == pv::ReadWholeFile(second[std::size_t(i)]);
            // Every listed backup is downloaded whole and must equal one of the client's two
            // archives byte for byte.
            if (!isFirst && !isSecond) ++partial;
            // The pk must match too: the right bytes under another pk do not count as the
            // acknowledged upload.
            if (isSecond && completed.count(i) && completed[i] == row.pk) sawCompleted = true;
            // A second upload whose reply the kill swallowed may be listed: it is whole.
            if (isSecond && !completed.count(i)) ++extra;
        }
        if (!sawCompleted) ++missing;
    }
    std::size_t leftovers = 0;
    // Leftover files are only reported; they do not affect the exit code.
    for (auto& e : fs::directory_iterator(data / "backups" / "incoming")) leftovers += e.is_regular_file() ? 1 : 0;
    std::printf(
        "kill -9 mid-load: %zu of %d second uploads had completed; after restart: %d completed missing, "
        "%d partial listed, %d whole but unanswered listed, %zu leftovers in incoming/\n",
        completed.size(), CLIENTS, missing, partial, extra, leftovers);
    // The server stops before the folder holding its data and log is removed.
    server->Stop();
    fs::remove_all(dir);
    return failures == 0 && lost == 0 && missing == 0 && partial == 0 ? 0 : 1;
}
