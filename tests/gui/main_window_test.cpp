// Real-window tests: each starts the application in this process on a fresh, empty user data
// folder (HOME and the XDG folders point into a temporary folder) and drives it from timers.
// ctest runs every test in its own process, so each has a fresh toolkit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>

#include <wx/menu.h>
#include <wx/timer.h>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "errors/uncaught.h"
#include "gui_support.h"
#include "run/app.h"
#include "run/parent_frame.h"
#include "threads/worker_group.h"
#include "test_support.h"
#include "utils/appearance_store.h"

namespace pv::ui {
namespace {

using test::TempDir;

class MainWindow : public testing::Test {
protected:
    void SetUp() override { test::UseTemporaryHome(home_); }
    std::filesystem::path DataDir() const { return home_ / "data-home" / "Pothivan"; }
    std::filesystem::path ErrorLog() const {
        return home_ / "state-home" / "Pothivan" / "log" / "error.log";
    }

    // Starts the application; `body` runs once the window is shown and its layout settled.
    int Run(std::function<void(ParentFrame&)> body, std::function<void()> before = {}) {
        StartOptions options;
        options.beforeWindow = std::move(before);
        options.onShown = [body = std::move(body)](ParentFrame& frame) {
            auto* timer = new wxTimer();
            timer->Bind(wxEVT_TIMER, [&frame, body, timer](wxTimerEvent&) {
                body(frame);
                timer->Stop();
            });
            timer->StartOnce(300);
        };
        char arg0[] = "pothivan";
        char* argv[] = {arg0, nullptr};
        return RunPothivan(1, argv, options);
    }

    TempDir home_;
};

using pv::test::Poll;

int CountEntries(const std::filesystem::path& log) {
    return test::CountErrorLogEntries(test::ReadText(log));
}

TEST_F(MainWindow, StartsOnAnEmptyDataFolderAndStoresItsRectangleOnClose) {
    bool checked = false;
    int code = Run([&](ParentFrame& frame) {
        EXPECT_EQ(frame.GetTitle(), wxString::FromUTF8("โพธิวัน (Pothivan v3.2.3)"));
        ASSERT_NE(frame.StatusBar(), nullptr);
        EXPECT_EQ(frame.StatusBar()->GetFieldsCount(), 4);
        wxRect field;
        frame.StatusBar()->GetFieldRect(3, field);
        EXPECT_EQ(frame.ProgressBar()->GetRect(), field);  // the gauge covers field 3
        wxMenuBar* bar = frame.GetMenuBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetMenuCount(), 1u);
        EXPECT_EQ(bar->GetMenuLabelText(0), wxString::FromUTF8("เครื่องมือ"));
        EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 3u);
        wxSize display = PrimaryDisplaySize();
        EXPECT_EQ(frame.GetSize(), ParentFrame::DefaultSize(display));
        EXPECT_TRUE(std::filesystem::is_directory(DataDir()));
        EXPECT_TRUE(std::filesystem::exists(DataDir() / "data.sqlite"));  // with its History table
        // A feature that is not built yet says so and does not crash.
        wxCommandEvent check(wxEVT_MENU, ParentFrame::ID_CHECK_UPDATES);
        frame.ProcessWindowEvent(check);
        EXPECT_NE(frame.StatusBar()->GetStatusText(0).Find(wxString::FromUTF8("ยังไม่พร้อม")),
                  wxNOT_FOUND);
        checked = true;
        frame.Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
    auto rect = test::ReadText(DataDir() / "config" / "rect_search.cfg");
    EXPECT_TRUE(rect.starts_with("[[")) << rect;
}

TEST_F(MainWindow, RestoresTheStoredRectangle) {
    wxRect stored(100, 60, 700, 500);
    wxRect seen;
    Run([&](ParentFrame& frame) {
            seen = frame.GetScreenRect();
            frame.Close();
        },
        [&] {
            wxSize d = PrimaryDisplaySize();
            std::filesystem::create_directories(Cat().DATA_PATH);
            SaveWindowRect({stored.x, stored.y, stored.width, stored.height}, {d.x, d.y},
                           Cat().SEARCH_RECT);
        });
    EXPECT_EQ(seen, stored);
}

TEST_F(MainWindow, ResetsAStoredRectangleFromAnotherDisplay) {
    wxRect seen;
    wxSize display;
    bool ran = false;
    int code = Run([&](ParentFrame& frame) {
            ran = true;
            seen = frame.GetScreenRect();
            display = PrimaryDisplaySize();
            frame.Close();
        },
        [&] {
            wxSize d = PrimaryDisplaySize();
            std::filesystem::create_directories(Cat().DATA_PATH);
            SaveWindowRect({100, 60, 700, 500}, {d.x + 100, d.y}, Cat().SEARCH_RECT);
        });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran) << "the main window never ran";
    EXPECT_EQ(seen, wxRect(display.x / 4, display.y / 4, display.x / 2, display.y / 2));
}

TEST_F(MainWindow, UncaughtErrorsAreLoggedAndTheApplicationGoesOn) {
    constexpr int ID_FAIL = wxID_HIGHEST + 900;
    bool stillRunning = false;
    WorkerGroup workers;
    int code = Run([&](ParentFrame& frame) {
        frame.Bind(wxEVT_MENU, [](wxCommandEvent&) { throw std::logic_error("handler failed"); },
                   ID_FAIL);
        frame.GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_FAIL));
        workers.Start([] { throw std::runtime_error("worker failed"); });
        Poll([&] { return CountEntries(ErrorLog()) >= 2; },
             [&](bool) {
                 stillRunning = frame.IsShown();
                 frame.Close();
             });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(stillRunning);
    std::string log = test::ReadText(ErrorLog());
    EXPECT_EQ(CountEntries(ErrorLog()), 2) << log;
    EXPECT_NE(log.find("std::logic_error: handler failed"), std::string::npos) << log;
    EXPECT_NE(log.find("std::runtime_error: worker failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Call stack"), std::string::npos) << log;
}

TEST_F(MainWindow, MissingResourceTableStopsTheStartWithAMessageAndALogEntry) {
    // A copy of the program in a base folder whose resources lack their tables.
    TempDir base;
    std::filesystem::create_directories(base / "resources");
    std::filesystem::copy_file(ExecutableDir() / "pothivan", base / "pothivan");
    std::filesystem::permissions(base / "pothivan", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl((base / "pothivan").c_str(), "pothivan", nullptr);
        _exit(127);
    }
    bool logged = false;
    for (int i = 0; i < 100 && !logged; ++i) {
        usleep(50000);
        logged = std::filesystem::exists(ErrorLog()) &&
                 test::ReadText(ErrorLog()).find("book_name") != std::string::npos;
    }
    // The program waits at its message box: it has neither crashed nor gone on.
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_TRUE(logged);
    EXPECT_EQ(CountEntries(ErrorLog()), 1);
}

}  // namespace
}  // namespace pv::ui
