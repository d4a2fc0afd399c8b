// The program says nothing on the terminal while a reader works: no toolkit warning or critical
// at start, while a reading window with a compare panel opens, nor while any dialog or tool window
// is shown. Run on two screen sizes under a window manager (when one is installed), each in a
// private display of its own, by this same test program run again as a child.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/fontdata.h>

#include "app/app.h"
#include "gui_support.h"
#include "test_support.h"
#include "top_level_windows.h"
#include "ui/account/dialogs.h"
#include "ui/dialogs/annotation_dialogs.h"
#include "ui/dialogs/bookmark_dialogs.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/dialogs/user_data_dir_dialog.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/updates/dialogs.h"
#include "ui/widgets/simple_font_dialog.h"

namespace pv::ui {
namespace {

// Decides which of the two tests does the work: with it set, the one that opens every window runs
// and the one that starts the displays is skipped; without it, the other way round.
constexpr const char* CHILD_ENV = "POTHIVAN_TOOLKIT_WARNINGS_CHILD";

// A static inside a function, as the log callback is a plain function pointer and has no object of
// its own to keep the messages in.
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

// Every warning and critical of any library on the GLib log, kept to be shown and counted. GLib
// is reached through the toolkit's own link (its headers are not needed for this): the levels
// are GLib's G_LOG_LEVEL_ERROR, _CRITICAL and _WARNING.
constexpr int GLIB_ERROR = 1 << 2, GLIB_CRITICAL = 1 << 3, GLIB_WARNING = 1 << 4;
using GLibLogHandler = void (*)(const char* domain, int level, const char* message, void* data);

// The level is a set of bits, hence the mask; lower levels are dropped. Either text may be null: a
// null domain with the message x is kept as "?: x".
void Record(const char* domain, int level, const char* message, void*) {
    if (level & (GLIB_ERROR | GLIB_CRITICAL | GLIB_WARNING))
        Messages().push_back(std::string(domain ? domain : "?") + ": " + (message ? message : ""));
}

void RecordGLibWarnings() {
    using SetDefault = GLibLogHandler (*)(GLibLogHandler, void*);
    auto set = reinterpret_cast<SetDefault>(dlsym(RTLD_DEFAULT, "g_log_set_default_handler"));
    ASSERT_NE(set, nullptr);
    set(Record, nullptr);
}

// Shows a window made by `make` without waiting on it, lets it lay out, and closes it.
std::pair<std::function<void()>, std::function<bool()>> ShowBriefly(std::function<wxWindow*()> make) {
    // The action and the condition are separate functions that get copied, so the window and the
    // count they share live behind shared pointers. The window has to be created with new, because
    // Destroy ends it.
    auto shown = std::make_shared<wxWindow*>(nullptr);
    auto ticks = std::make_shared<int>(0);
    return {[make, shown] {
                *shown = make();
                (*shown)->Show();
            },
            [shown, ticks] {
                // Runs once per poll: three calls answer false, the fourth destroys the window and
                // answers true. A further call would touch a dead window, so the step has to end
                // at the first true.
                if (++*ticks < 4) return false;  // a few event-loop turns: shown, sized, drawn
                (*shown)->Destroy();
                return true;
            }};
}

// The first reading tab, or null while none is open; the search tab fails the cast and is passed
// over.
read::View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<read::View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// The child: the whole program in this display, every window opened once.
TEST(ToolkitWarnings, ChildOpensEveryWindow) {
    if (!std::getenv(CHILD_ENV)) GTEST_SKIP() << "run by ToolkitWarnings.NoneOnTwoScreenSizes";
    RecordGLibWarnings();
    test::TempDir home;
    test::UseTemporaryHome(home);
    test::Script script;
    bool finished = false;
    dialogs::DialogTexts texts{{"path", home.Path().string()}};
    dialogs::DialogValues values;
    read::Presenter* reader = nullptr;
    wxWindow* parent = nullptr;
    search::View* search = nullptr;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        parent = &frame;
        search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        script.steps = {
            {[&] {
                 auto window =
                     frame.ReadAndCompare({.code = "pali",
                                           .volume = 1,
                                           .page = 3,
                                           .highlight = true,
                                           .showBookList = true,
                                           .newWindow = true,
                                           .keywords = std::string("ธมฺม")},
                                          {.code = "thai", .volume = 1, .page = 3, .keywords = std::string("ธมฺม")});
                 reader = dynamic_cast<read::Presenter*>(window.get());
             },
             [&] { return reader && ReadView(frame) && !ReadView(frame)->ComparePanels().empty(); }},
            {[&] { reader->Dicts().OpenEnglishDict(); }, [] { return true; }},
            {[&] { reader->Dicts().OpenPaliDict(); }, [] { return true; }},
            ShowBriefly([&] { return new dialogs::PageRangeDialog(parent, "print", "from", "to", 120, values, true); }),
            ShowBriefly([&] { return new SimpleFontDialog(parent, wxFontData()); }),
            ShowBriefly([&] { return new dialogs::BookmarkDialog(parent, BookmarksOf(test::AppUserPaths(), "pali")); }),
            ShowBriefly(
                [&] { return new dialogs::BookmarkManagerDialog(parent, BookmarksOf(test::AppUserPaths(), "pali")); }),
            ShowBriefly(
                [&] { return new dialogs::NoteManagerDialog(parent, std::string("pali"), test::AppUserPaths()); }),
            ShowBriefly(
                [&] { return new dialogs::MarkManagerDialog(parent, "pali", reader->Model(), test::AppUserPaths()); }),
            ShowBriefly([&] { return new dialogs::NoteDialog(parent, "", 0); }),
            ShowBriefly([&] { return new dialogs::SettingUserDataDirDialog(parent, texts, values); }),
            ShowBriefly([&] { return new updates::AboutDialog(parent); }),
            ShowBriefly([&] { return new updates::UpdateDialog(parent, "3.2.3", "3.3.0"); }),
            ShowBriefly([&] {
                pv::updates::PendingList pending{{"pali", {"pali.sqlite", {}}, {}}};
                return new updates::UpdatesDialog(parent, pending, test::AppUserPaths().userDbDir);
            }),
            ShowBriefly([&] {
                return new account::AccountDialog(parent, account::DefaultAccountServices(test::AppUserPaths()));
            }),
            {[&] { dynamic_cast<search::Presenter*>(frame.Presenter())->OpenSearchAndCompareDialog(); },
             [] { return true; }},
            // The search window's own volume dialog, after all the others.
            ShowBriefly([&] {
                return new search::VolumesDialog(search, {"one", "two", "three"}, {}, {1});
            }),
        };
        script.finish = [&frame, &finished] {
            finished = true;
            frame.CallAfter([&frame] { frame.Close(); });
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
    for (const auto& message : Messages()) ADD_FAILURE() << message;
}

bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a program with its standard error (and output, unless `standardOutput` names a file of its
// own) appended to `output`.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output,
            const std::filesystem::path& standardOutput = {}) {
    pid_t child = fork();
    if (child == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int out = standardOutput.empty() ? fd : open(standardOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

void Stop(pid_t pid) {
    // 0 stands for a window manager that was not started and -1 for a failed fork. Passed to kill,
    // 0 would signal the whole process group and -1 every process it may reach.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST(ToolkitWarnings, NoneOnTwoScreenSizes) {
    if (std::getenv(CHILD_ENV)) GTEST_SKIP();
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const char* ambient = std::getenv("DISPLAY");
    const std::string previousDisplay = ambient ? ambient : "";
    for (const std::string size : {"1366x768", "1024x600"}) {
        test::TempDir dir;
        // A display of our own: the server picks a free number and tells it (a lock file of
        // another server, under another /tmp, may not be seen from here).
        pid_t server = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp"},
                             dir / "xvfb.txt", dir / "number.txt");
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline &&
               (number = test::ReadText(dir / "number.txt")).find('\n') == std::string::npos)
            usleep(20000);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start: " << test::ReadText(dir / "xvfb.txt");
        const std::string display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", display.c_str(), 1);
        pid_t manager = 0;
        if (Installed("openbox")) {
            manager = Spawn({"openbox"}, dir / "wm.txt");
            while (std::chrono::steady_clock::now() < deadline && !test::WindowManagerRuns(display.c_str()))
                usleep(20000);
            EXPECT_TRUE(test::WindowManagerRuns(display.c_str())) << test::ReadText(dir / "wm.txt");
        }
        const auto output = dir / "child.txt";
        setenv(CHILD_ENV, "1", 1);
        pid_t child = Spawn({self.string(), "--gtest_filter=ToolkitWarnings.ChildOpensEveryWindow"}, output);
        unsetenv(CHILD_ENV);
        int status = 0;
        waitpid(child, &status, 0);
        Stop(manager);
        Stop(server);
        std::string text = test::ReadText(output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << size << ":\n" << text;
        EXPECT_EQ(text.find("CRITICAL"), std::string::npos) << size << ":\n" << text;
        EXPECT_EQ(text.find("WARNING **"), std::string::npos) << size << ":\n" << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << size << ":\n" << text;
    }
    setenv("DISPLAY", previousDisplay.c_str(), 1);
}

}  // namespace
}  // namespace pv::ui
