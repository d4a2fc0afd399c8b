// Start-up benchmark: time from process start to the main window shown, over several runs of a
// fresh process each, with the resource tables in build/bin/resources. Needs an X display.
//   pothivan_startup_bench [RUNS]
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/timer.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/resource_tables.h"
#include "ui/run/app.h"
#include "ui/run/parent_frame.h"

namespace {

// Seconds since this process started, from its start time in /proc (clock ticks since boot).
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double sinceBoot = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    return sinceBoot - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

// One start in this process: prints the seconds to the shown window, then closes it.
int RunOnce(const char* resultFile) {
    double shown = -1;
    pv::ui::StartOptions options;
    options.onShown = [&](pv::ui::ParentFrame& frame) {
        frame.Update();  // painted, not just mapped
        shown = SecondsSinceProcessStart();
        frame.CallAfter([&frame] { frame.Close(); });
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    int rc = pv::ui::RunPothivan(1, argv, options);
    std::ofstream(resultFile) << shown;
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) return RunOnce(argv[2]);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string result = "/tmp/pothivan-startup-" + std::to_string(getpid());
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", argv[0], "--once", result.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(result);
        double t = -1;
        if (in >> t && t >= 0) times.push_back(t);
    }
    std::remove(result.c_str());
    if (times.empty()) {
        std::cerr << "no run reached the main window\n";
        return 1;
    }
    std::sort(times.begin(), times.end());

    // The resource tables alone, in this process.
    wxInitializer wx;
    auto t0 = std::chrono::steady_clock::now();
    pv::CatalogueOptions options;
    options.loadTables = true;
    auto cat = pv::Catalogue::Load(options);
    double tables = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::size_t items = 0;
    for (const auto& [code, t] : cat->tables.BOOK_ITEMS) items += t.Size();

    std::printf("start-up to main window shown: median %.3f s, best %.3f s, worst %.3f s (%zu runs)\n",
                times[times.size() / 2], times.front(), times.back(), times.size());
    std::printf("catalogue with resource tables: %.1f ms (%zu item entries, %zu book names)\n", tables * 1000, items,
                cat->tables.BOOK_NAMES.size());
    return 0;
}
