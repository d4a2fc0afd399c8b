// Start-up benchmark: time from process start to the main window shown, painted and its search
// box holding the keyboard focus, over several runs of a fresh process each, with the resource
// tables in build/bin/resources; against the same time for a toolkit program with nothing but a
// frame and a focused text box (the reference), runs alternating. Needs an X display.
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

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/resource_tables.h"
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

// One start in this process: writes the seconds to the shown window with the focus in its
// search box (negative when the focus is elsewhere), then closes it.
int RunOnce(const char* resultFile) {
    double shown = -1;
    pv::ui::StartOptions options;
    options.restoreSession = false;
    options.automaticPatchCheck = false;
    options.onShown = [&](pv::ui::ParentFrame& frame) {
        // After the window's own calls of its first turn of the event loop: the focus is set.
        frame.CallAfter([&frame, &shown] {
            frame.Update();  // painted, not just mapped
            if (dynamic_cast<wxTextEntry*>(wxWindow::FindFocus())) shown = SecondsSinceProcessStart();
            frame.Close();
        });
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    int rc = pv::ui::RunPothivan(1, argv, options);
    std::ofstream(resultFile) << shown;
    return rc;
}

// The reference: the toolkit's start with one frame of the main window's size and a focused text
// box, in a process of the same program (the same libraries to load).
class ReferenceApp : public wxApp {
public:
    explicit ReferenceApp(double& shown) : shown_(shown) {}
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "reference", wxDefaultPosition, wxSize(1024, 700));
        auto* box = new wxTextCtrl(frame, wxID_ANY);
        frame->Show();
        frame->CallAfter([this, frame, box] {
            box->SetFocus();
            frame->Update();
            shown_ = SecondsSinceProcessStart();
            frame->Close();
        });
        return true;
    }

private:
    double& shown_;
};

int RunReference(const char* resultFile) {
    double shown = -1;
    wxApp::SetInstance(new ReferenceApp(shown));
    char arg0[] = "reference";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    int rc = wxEntry(argc, argv);
    std::ofstream(resultFile) << shown;
    return rc;
}

// Seconds of one start in a fresh process (`mode` is --once or --reference); negative on failure.
double StartOnce(const char* self, const char* mode, const std::string& result) {
    std::remove(result.c_str());
    pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", self, mode, result.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(result);
    double t = -1;
    if (!(in >> t)) t = -1;
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) return RunOnce(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--reference") == 0) return RunReference(argv[2]);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string result = "/tmp/pothivan-startup-" + std::to_string(getpid());
    std::vector<double> times, references;
    for (int i = 0; i < runs; ++i) {
        if (double t = StartOnce(argv[0], "--reference", result); t >= 0) references.push_back(t);
        if (double t = StartOnce(argv[0], "--once", result); t >= 0) times.push_back(t);
    }
    std::remove(result.c_str());
    if (times.empty() || references.empty()) {
        std::cerr << "no run reached a shown window with the focus in its search box\n";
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
    for (const auto& [code, t] : cat->tables.bookItems) items += t.Size();

    const double median = Median(times), reference = Median(references);
    std::printf(
        "start-up to the main window shown with its search box focused: median %.3f s, best %.3f s, "
        "worst %.3f s (%zu runs; target 0.4 s)\n",
        median, times.front(), times.back(), times.size());
    std::printf("a toolkit program with one frame and a focused text box: median %.3f s; ratio %.2f\n", reference,
                median / reference);
    std::printf("catalogue with resource tables: %.1f ms (%zu item entries, %zu book names)\n", tables * 1000, items,
                cat->tables.bookNames.size());
    return 0;
}
