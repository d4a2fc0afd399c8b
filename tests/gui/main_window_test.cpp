// Real-window tests: each starts the application in this process on a fresh, empty user data
// folder (HOME and the XDG folders point into a temporary folder) and drives it from timers.
// ctest runs every test in its own process, so each has a fresh toolkit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <libintl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>

#include <SQLiteCpp/SQLiteCpp.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/timer.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/errors/uncaught.h"
#include "core/threads/worker_group.h"
#include "core/userdata/appearance_store.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/dialogs/annotation_dialogs.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/widgets/appearance.h"

namespace pv::ui {
namespace {

using test::TempDir;

class MainWindow : public testing::Test {
protected:
    void SetUp() override { test::UseTemporaryHome(home_); }
    std::filesystem::path DataDir() const { return home_ / "data-home" / "Pothivan"; }
    std::filesystem::path ErrorLog() const { return home_ / "state-home" / "Pothivan" / "log" / "error.log"; }

    // Starts the application; `body` runs once the window is shown and its layout settled.
    int Run(std::function<void(ParentFrame&)> body, std::function<void()> before = {}) {
        StartOptions options;
        options.beforeWindow = std::move(before);
        options.warn = [this](const std::string& message) { warnings_.push_back(message); };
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
        test::StayOffTheNetwork(options);
        return RunPothivan(1, argv, options);
    }

    TempDir home_;
    std::vector<std::string> warnings_;
};

using pv::test::Poll;

int CountEntries(const std::filesystem::path& log) { return test::CountErrorLogEntries(test::ReadText(log)); }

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
        // The manual patch check says so while it runs.
        wxCommandEvent check(wxEVT_MENU, ParentFrame::ID_CHECK_UPDATES);
        frame.ProcessWindowEvent(check);
        EXPECT_EQ(frame.StatusBar()->GetStatusText(0), wxString::FromUTF8("กำลังตรวจสอบการอัปเดต..."));
        EXPECT_TRUE(wxIsBusy());
        checked = true;
        frame.Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
    auto rect = test::ReadText(DataDir() / "config" / "rect_search.cfg");
    EXPECT_TRUE(rect.starts_with("[[")) << rect;
}

TEST_F(MainWindow, RestoresTheStoredRectangle) {
    wxRect stored(100, 60, 1100, 600);  // wider than the tool panel
    wxRect seen;
    Run(
        [&](ParentFrame& frame) {
            seen = frame.GetScreenRect();
            frame.Close();
        },
        [&] {
            wxSize d = PrimaryDisplaySize();
            std::filesystem::create_directories(test::AppUserPaths().root);
            SaveWindowRect({stored.x, stored.y, stored.width, stored.height}, {d.x, d.y},
                           test::AppUserPaths().searchRect);
        });
    EXPECT_EQ(seen, stored);
}

// The window closed at 1024 x 748 with its top above y = 25 (as a centred window of that size sits
// on a display 768 pixels high) comes back at that size and place, with the edition chosen then.
TEST_F(MainWindow, ComesBackAtItsSavedSizeWithTheChosenEdition) {
    wxRect closed;
    int position = -1;
    Run([&](ParentFrame& frame) {
        position = Cat().LangPositionOfCode("pali");
        frame.SetSize(wxRect(40, 10, 1024, 748));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_TRUE(presenter && view);
        view->topBar->languagesComboBox->SetSelection(position);
        presenter->SelectLanguage(position);
        // The reader ticks "เปิดหน้าใหม่ทุกครั้ง".
        view->topBar->checkBox->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, view->topBar->checkBox->GetId());
        tick.SetInt(1);
        tick.SetEventObject(view->topBar->checkBox);
        view->topBar->checkBox->ProcessWindowEvent(tick);
        closed = frame.GetScreenRect();
        frame.Close();
    });
    ASSERT_EQ(closed.GetSize(), wxSize(1024, 748));
    wxRect seen;
    std::string code;
    int shown = -1;
    bool ticked = false;
    Run([&](ParentFrame& frame) {
        seen = frame.GetScreenRect();
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        if (presenter && view) {
            code = presenter->Code();
            shown = view->topBar->languagesComboBox->GetSelection();
            ticked = view->topBar->checkBox->GetValue();
        }
        frame.Close();
    });
    EXPECT_EQ(seen, closed) << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;
    EXPECT_EQ(code, "pali");
    EXPECT_EQ(shown, position);
    EXPECT_TRUE(ticked) << "the new-window box is not kept across a restart";
}

// Escape closes a dialog of ours that has no Cancel button (the notes dialog), as its close box
// does, and one with a Cancel button as that button does.
TEST_F(MainWindow, EscapeClosesOurDialogs) {
    std::vector<int> codes;
    int code = Run([&](ParentFrame& frame) {
        auto escape = [](wxDialog* dialog) {
            // Pressed once the dialog runs; a dialog that ignores it is ended by the timer instead.
            dialog->CallAfter([dialog] {
                wxWindow* focus = wxWindow::FindFocus();
                wxWindow* target = focus && wxGetTopLevelParent(focus) == dialog ? focus : dialog;
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(target);
                target->GetEventHandler()->ProcessEvent(key);
            });
            auto* timer = new wxTimer();
            timer->Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
                if (dialog->IsModal()) dialog->EndModal(-2);
            });
            timer->StartOnce(3000);
            int result = dialog->ShowModal();
            timer->Stop();
            delete timer;
            return result;
        };
        {
            dialogs::NoteManagerDialog notes(&frame, "thai", test::AppUserPaths());
            codes.push_back(escape(&notes));
        }
        {
            dialogs::DialogValues values = {{"from", 0}, {"to", 0}};
            dialogs::PageRangeDialog range(&frame, "t", "a", "b", 8, values);
            codes.push_back(escape(&range));
        }
        frame.Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(codes, (std::vector<int>{wxID_CANCEL, wxID_CANCEL}));
}

// Stock buttons take their Thai labels from our catalogue, and the toolkit's own dialogs its Thai
// translations where the system has them.
TEST_F(MainWindow, ButtonsAndToolkitDialogsSpeakThai) {
    std::string ok, cancel, yes, gtkCancel;
    int code = Run([&](ParentFrame& frame) {
        ok = wxGetStockLabel(wxID_OK).utf8_string();
        cancel = wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS).utf8_string();
        yes = wxGetStockLabel(wxID_YES).utf8_string();
        gtkCancel = dgettext("gtk30", "_Cancel");
        frame.Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ok, "ตกลง");
    EXPECT_EQ(cancel, "ยกเลิก");
    EXPECT_EQ(yes, "ใช่");
    if (std::filesystem::exists("/usr/share/locale/th/LC_MESSAGES/gtk30.mo")) {
        EXPECT_EQ(gtkCancel, "_ยกเลิก");
    }
}

TEST_F(MainWindow, ResetsAStoredRectangleFromAnotherDisplay) {
    wxRect seen;
    wxSize display;
    bool ran = false;
    int code = Run(
        [&](ParentFrame& frame) {
            ran = true;
            seen = frame.GetScreenRect();
            display = PrimaryDisplaySize();
            frame.Close();
        },
        [&] {
            wxSize d = PrimaryDisplaySize();
            std::filesystem::create_directories(test::AppUserPaths().root);
            SaveWindowRect({100, 60, 700, 500}, {d.x + 100, d.y}, test::AppUserPaths().searchRect);
        });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran) << "the main window never ran";
    // The reset rectangle, half the display in its middle, widened where the tool panel needs
    // more and kept on the display.
    const wxRect reset(display.x / 4, display.y / 4, display.x / 2, display.y / 2);
    EXPECT_TRUE(wxRect(wxPoint(0, 0), display).Contains(seen)) << seen.x << "," << seen.y << " " << seen.width;
    EXPECT_TRUE(seen.Contains(reset)) << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;
    EXPECT_GT(seen.width, reset.width);  // half of this display is narrower than the tool panel
}

TEST_F(MainWindow, ADamagedHistoryLayoutIsNamedLeftAloneAndSearchesStillWork) {
    // data.sqlite that says it has the current layout but whose History lacks `pages` and `notes`
    // (older layouts are upgraded at start; this one is not theirs to mend).
    std::filesystem::create_directories(DataDir());
    const auto file = DataDir() / "data.sqlite";
    {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "PRAGMA user_version = 5;"
            "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, "
            "total INTEGER NOT NULL, code VARCHAR(200) NOT NULL, read TEXT, skimmed TEXT);"
            "INSERT INTO History (keywords, total, code, read, skimmed) VALUES ('ธมฺม', 3, 'thai', '1,2', '3');");
    }
    const std::string before = test::ReadText(file);
    bool shown = false;
    int code = Run([&](ParentFrame& frame) {
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_NE(presenter, nullptr);
        ASSERT_TRUE(presenter->Search(std::string("ธมฺม")));
        Poll([presenter,
              &frame] { return !presenter->Model().results.empty() && frame.StatusBar()->GetStatusText(2) != ""; },
             [&](bool ok) {
                 shown = ok;
                 frame.Close();
             });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file.string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("pages, notes"), std::string::npos) << warnings_[0];
    EXPECT_EQ(test::ReadText(file), before);  // nothing of it overwritten
}

TEST_F(MainWindow, UncaughtErrorsAreLoggedAndTheApplicationGoesOn) {
    constexpr int ID_FAIL = wxID_HIGHEST + 900;
    bool stillRunning = false;
    WorkerGroup workers;
    int code = Run([&](ParentFrame& frame) {
        frame.Bind(
            wxEVT_MENU, [](wxCommandEvent&) { throw std::logic_error("handler failed"); }, ID_FAIL);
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

TEST_F(MainWindow, AStartPrintsNothingOnAHealthySystem) {
    // The program itself, with toolkit warnings and criticals made fatal: once with the default
    // window and once with the reset rectangle (half of the display: narrower than the tool
    // panel).
    for (bool small : {false, true}) {
        TempDir home;
        test::UseTemporaryHome(home);
        if (small) {
            auto config = home / "data-home" / "Pothivan" / "config";
            std::filesystem::create_directories(config);
            // Written on another display: the start takes the reset rectangle.
            test::WriteText(config / "rect_search.cfg", "[[10, 30, 50, 50], [1, 1]]");
        }
        const auto output = home / "output.txt";
        const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pothivan";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("G_DEBUG", "fatal-warnings", 1);
            execl(program.c_str(), "pothivan", nullptr);
            _exit(127);
        }
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 60 && ended == 0; ++i) {  // 3 s: shown, laid out, focus given
            usleep(50000);
            ended = waitpid(child, &status, WNOHANG);
        }
        EXPECT_EQ(ended, 0) << "the program ended at start (small window: " << small << ")";
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_EQ(test::ReadText(output), "") << "small window: " << small;
    }
    test::UseTemporaryHome(home_);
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
        logged =
            std::filesystem::exists(ErrorLog()) && test::ReadText(ErrorLog()).find("book_name") != std::string::npos;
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
