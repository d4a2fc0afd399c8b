// The update dialogs in real windows: the manual patch check of the Tools menu against the
// loopback stand-in server, the database update dialog's states and rows, the newer-release
// dialog and the about dialog. With POTHIVAN_SHOT_DIR set, screenshots of the dialogs are
// written there (needs ImageMagick's import).
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/utils.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/updates/check_failure.h"
#include "core/updates/patcher.h"
#include "gui_support.h"
#include "patch_server.h"
#include "test_support.h"
#include "ui/run/parent_frame.h"
#include "ui/search/view.h"
#include "ui/texts.h"
#include "ui/updates/dialogs.h"

using pv::ui::U;

namespace pv::ui::updates {
namespace {

using test::Poll;

// Does nothing unless the variable is set, so ordinary runs need neither ImageMagick nor a
// writable directory. It captures the root window, so whatever lies over the dialog is in the
// picture too. A failing command is recorded as a test failure, but the test goes on.
void Screenshot(const std::string& name) {
    const char* dir = std::getenv("POTHIVAN_SHOT_DIR");
    if (!dir) return;
    wxYield();  // let the latest changes paint first
    std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "screenshot failed: " << command;
}

using test::Click;
using test::FindTopLevel;

// A patch script for a shipped edition database: a marker table, then the next version.
std::string EditionScript(int from) {
    // For from = 1 the script records step 2 and sets user_version to 2, inside one transaction,
    // so a patch that breaks off half-way leaves neither behind. The install test later looks for
    // the name patch_steps in the patched file.
    std::string to = std::to_string(from + 1);
    return "BEGIN;\nCREATE TABLE IF NOT EXISTS patch_steps(step INTEGER);\n"
           "INSERT INTO patch_steps VALUES(" +
           to + ");\nPRAGMA user_version = " + to + ";\nCOMMIT;\n";
}

// Each test gets its own fixture, with a fresh home and server. Run() starts the whole application
// in this process and comes back once it has ended, so a body has to lead to frame.Close(),
// usually from the last of its polls. What the callbacks learn is kept in locals of the test or in
// the fixture and checked after Run().
class Updates : public testing::Test {
protected:
    void SetUp() override { test::UseTemporaryHome(home_); }

    // Starts the application with the stand-in server as the patch index and message boxes
    // recorded; `body` runs once the window is shown.
    int Run(std::function<void(ParentFrame&)> body, std::string indexUrl, bool automatic = false) {
        StartOptions options;
        options.automaticPatchCheck = automatic;
        test::StayOffTheNetwork(options);
        // Called first in the new hook, so that the services set below replace those that
        // StayOffTheNetwork installed and the others stay as it left them. It is called without a
        // test for emptiness, so StayOffTheNetwork has to have set a hook.
        auto previous = options.adjustServices;
        options.adjustServices = [this, previous, indexUrl](ParentFrameServices& services) {
            previous(services);
            services.checkPatches = [this, indexUrl](WindowJobs& jobs, std::function<void(PatchCheckResult)> done) {
                ++checks_;
                // A new flag for each check, shared with that check's callback: a late answer to
                // an earlier check sets its own flag and cannot make the latest one look finished.
                reported_ = std::make_shared<bool>(false);
                // The real check runs here, with only its index address replaced. The wrapper
                // raises the flag before it passes the result on, so the flag is already true
                // while the application handles the result.
                pv::updates::CheckWithReason(
                    jobs,
                    [done, flag = reported_](PatchCheckResult result) {
                        *flag = true;
                        done(std::move(result));
                    },
                    test::AppUserPaths().userDbDir, {}, indexUrl);
            };
            // Looked at while the application sets up its services, so a test must fill release_
            // before it calls Run(). The manifest is copied into the closure; with release_ empty
            // the service is left as it was.
            if (release_)
                services.fetchRelease = [m = *release_] { return std::optional<pv::updates::ReleaseManifest>(m); };
            // Recording returns at once, where a real message box would wait for somebody to press
            // its button.
            services.showMessage = [this](wxWindow* parent, const wxString& message, const wxString& title) {
                messages_.push_back({parent, message, title});
            };
        };
        // The body is started by a one-shot timer and not from onShown itself, so it runs in the
        // event loop, about 300 ms after the window is shown. Tests that measure time have to
        // allow for that delay.
        options.onShown = [body = std::move(body)](ParentFrame& frame) {
            auto* timer = new wxTimer();
            timer->Bind(wxEVT_TIMER, [&frame, body, timer](wxTimerEvent&) {
                timer->Stop();
                body(frame);
            });
            timer->StartOnce(300);
        };
        // A writable array, because argv takes char* and a string literal is const. The list ends
        // with a null pointer, as for main().
        char arg0[] = "pothivan";
        char* argv[] = {arg0, nullptr};
        return RunPothivan(1, argv, options);
    }

    // An index that moves the shipped `keys` one version on; the scripts of `missing` are absent.
    void ServeOneStepEach(const std::vector<std::string>& keys, const std::string& missing = {}) {
        // For thai at version 1 this gives a section [thai] with version = 2 and from = { 1 =
        // ".../thai-1.sql" }, and serves the script at /thai-1.sql. The tests call this from the
        // body, when the application is already running, because it reads the resource directory
        // from Cat().
        std::string index;
        for (const auto& key : keys) {
            int current = pv::updates::GetLocalVersion(Cat().resourcesDir / (key + ".sqlite"));
            // A version of 0 is counted as 1, so the index then offers the step from 1 to 2.
            if (current == 0) current = 1;
            std::string path = "/" + key + "-" + std::to_string(current) + ".sql";
            index += "[" + key + "]\nversion = " + std::to_string(current + 1) + "\nfrom = { " +
                     std::to_string(current) + " = \"" + server_.Url(path) + "\" }\n";
            // The index still names the script of the missing key, so the check reports that patch
            // as pending and the failure comes only when it is downloaded.
            if (key != missing) server_.Serve(path, EditionScript(current));
        }
        // Served after the scripts, so a check that can read the index also finds the scripts it
        // names.
        server_.Serve("/patches.toml", index);
    }

    // One call of showMessage. The parent is a plain pointer, not owned, and the window may be
    // gone once Run() has returned; use the text and title then, not the parent.
    struct Message {
        wxWindow* parent;
        wxString text, title;
    };
    std::vector<Message> messages_;
    std::optional<pv::updates::ReleaseManifest> release_;  // what the release check finds
    int checks_ = 0;                                       // patch checks started
    // Null until a check has started, so test the pointer before the flag.
    std::shared_ptr<bool> reported_;                       // whether the last one has reported
    test::TempDir home_;
    test::PatchServer server_;
};

TEST_F(Updates, ManualCheckSaysWhetherAllIsCurrentOrWhyItCouldNotCheck) {
    // Version 1 is not above what is installed, so this index leaves nothing to do. The one below
    // has a string where a number belongs, which makes it malformed.
    server_.Serve("/current.toml", "[thai]\nversion = 1\n");
    server_.Serve("/broken.toml", "[thai]\nversion = \"two\"\n");
    struct Case {
        const char* name;
        std::string indexUrl;
        std::string message;  // what the box says; a failure adds its reason after the first line
        std::string reason;   // the reason in Thai, first
        std::string detail;   // a part of the technical detail that follows it
    };
    const std::string checkFailed = "ตรวจสอบการอัปเดตฐานข้อมูลไม่ได้ในขณะนี้";  // the first line when no check could be made
    // Each case runs the application once from start to end. /none.toml is never served, so the
    // server answers 404, which the Thai text shows in Thai digits. An empty reason marks the case
    // in which the check succeeds.
    const Case cases[] = {
        {"network down", "http://127.0.0.1:1/patches.toml", checkFailed,
         "เชื่อมต่อเครื่องบริการไม่ได้ โปรดตรวจสอบการเชื่อมต่ออินเทอร์เน็ต", "127.0.0.1"},
        {"index gone", server_.Url("/none.toml"), checkFailed, "ไม่พบรายการอัปเดตบนเครื่องบริการ (รหัส ๔๐๔)",
         "HTTP status 404"},
        {"index malformed", server_.Url("/broken.toml"), checkFailed, "รายการอัปเดตที่ได้รับไม่ถูกต้อง", "version"},
        {"nothing pending", server_.Url("/current.toml"), "ฐานข้อมูลทั้งหมดเป็นเวอร์ชันล่าสุดแล้ว", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture outlives the single case, so the messages of the case before would still be
        // here and upset the count below.
        messages_.clear();
        bool reported = false;
        int code = Run(
            [&](ParentFrame& frame) {
                wxCommandEvent check(wxEVT_MENU, ParentFrame::ID_CHECK_UPDATES);
                frame.ProcessWindowEvent(check);
                // Checked straight after the menu event, before the event loop can deliver a
                // result: the handler itself must have set the status text and the busy cursor.
                EXPECT_EQ(frame.StatusBar()->GetStatusText(0), U("กำลังตรวจสอบการอัปเดต..."));
                EXPECT_TRUE(wxIsBusy());
                Poll([&] { return !messages_.empty(); },
                     [&](bool ok) {
                         reported = ok;
                         // By the time the message is given, the busy cursor and the status text
                         // must be gone, whether the check succeeded or failed.
                         EXPECT_FALSE(wxIsBusy());
                         EXPECT_EQ(frame.StatusBar()->GetStatusText(0), wxString());
                         EXPECT_EQ(FindTopLevel<UpdatesDialog>(), nullptr);
                         frame.Close();
                     });
            },
            c.indexUrl);
        EXPECT_EQ(code, 0);
        ASSERT_TRUE(reported);
        // Exactly one message per check. This is an ASSERT because the lines below read
        // messages_[0].
        ASSERT_EQ(messages_.size(), 1u);
        std::string text = messages_[0].text.utf8_string();
        if (c.reason.empty()) {
            EXPECT_EQ(text, c.message);
        } else {
            // In Thai only; the English detail is in the error log.
            EXPECT_EQ(text, c.message + "\nสาเหตุ: " + c.reason + "\n" + pv::updates::DETAIL_IN_LOG);
            EXPECT_NE(test::ReadText(test::AppUserPaths().errorLog).find(c.detail), std::string::npos);
        }
        EXPECT_EQ(messages_[0].title, U("Pothivan — อัปเดตฐานข้อมูล"));
    }
}

// The steps are nested polls: dialog ready, install, done, close, dialog gone. Only the innermost
// one sets done, so it stays false if the chain stops anywhere before.
TEST_F(Updates, ManualCheckInstallsTwoPendingPatches) {
    bool done = false;
    std::filesystem::path userCopy;
    int code = Run(
        [&](ParentFrame& frame) {
            ServeOneStepEach({"thai", "pali"});
            wxCommandEvent check(wxEVT_MENU, ParentFrame::ID_CHECK_UPDATES);
            frame.ProcessWindowEvent(check);
            // Outlives this call: the poll runs later, from the event loop.
            auto ticks = std::make_shared<int>(0);
            // The count goes up only while the dialog exists, because && stops at a null pointer.
            // The condition therefore first holds at the seventh look that finds the dialog.
            Poll([ticks] { return FindTopLevel<UpdatesDialog>() && ++*ticks > 6; },  // shown and painted
                 [&](bool ok) {
                     auto* dialog = FindTopLevel<UpdatesDialog>();
                     // A failed ASSERT leaves this callback only, not the test, which is why done
                     // is asserted again after Run().
                     ASSERT_TRUE(ok && dialog);
                     EXPECT_TRUE(messages_.empty());
                     EXPECT_EQ(dialog->GetTitle(), U("อัปเดตฐานข้อมูล"));
                     EXPECT_EQ(dialog->GetState(), UpdatesDialog::State::Ready);
                     EXPECT_EQ(dialog->StatusText(), U("พบการอัปเดต ๒ รายการ ต้องการติดตั้งหรือไม่?"));
                     ASSERT_EQ(dialog->RowCount(), 2);
                     // The rows are in order of key, although the index lists thai before pali.
                     EXPECT_EQ(dialog->Cell(0, 0), "pali");
                     EXPECT_EQ(dialog->Cell(1, 0), "thai");
                     EXPECT_EQ(dialog->Cell(1, 3), U("รอติดตั้ง"));
                     EXPECT_TRUE(dialog->InstallButton()->IsEnabled());
                     Screenshot("updates-ready");
                     Click(dialog->InstallButton());
                     Poll([dialog] { return dialog->GetState() == UpdatesDialog::State::Done; },
                          [&, dialog](bool finished) {
                              EXPECT_TRUE(finished);
                              for (int row = 0; row < dialog->RowCount(); ++row)
                                  EXPECT_EQ(dialog->Cell(row, 3), U("สำเร็จ")) << row;
                              EXPECT_EQ(dialog->StatusText(), U("ติดตั้งอัปเดตสำเร็จ ๒ รายการ"));
                              EXPECT_FALSE(dialog->InstallButton()->IsEnabled());
                              EXPECT_TRUE(dialog->CloseButton()->IsEnabled());
                              // Read while the application still runs and kept for the checks
                              // after it has ended.
                              userCopy = Cat().DatabasePath("thai.sqlite");
                              Screenshot("updates-done");
                              Click(dialog->CloseButton());  // ends the modal dialog
                              Poll([] { return FindTopLevel<UpdatesDialog>() == nullptr; },
                                   [&](bool closed) {
                                       done = closed;
                                       frame.Close();
                                   });
                          });
                 });
        },
        server_.Url("/patches.toml"));
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(done);
    // The next opening of the edition reads the per-user copy, now one version on.
    EXPECT_EQ(userCopy.parent_path().filename(), "databases");
    // SQLite stores the text of CREATE TABLE in the database file, so the table's name can be
    // found in the raw bytes without opening the database.
    EXPECT_TRUE(test::ReadText(userCopy).find("patch_steps") != std::string::npos);
}

TEST_F(Updates, DialogGoesFromReadyThroughInstallingToDoneWithOneFailure) {
    bool checked = false;
    Run(
        [&](ParentFrame& frame) {
            ServeOneStepEach({"thai", "pali", "romanct"}, "pali");
            // Called directly, without the menu, so that the test holds the list and can change
            // its order before it makes the dialog.
            auto pending = pv::updates::CheckForUpdates(server_.Url("/patches.toml"), test::AppUserPaths().userDbDir);
            ASSERT_EQ(pending.size(), 3u);      // pali, romanct, thai
            std::swap(pending[0], pending[1]);  // romanct, pali, thai: the second one fails
            // Every download waits a little, so the busy state can be seen.
            pv::updates::Downloader slow = [](const std::string& url) {
                wxMilliSleep(300);
                // The download itself is real, so the script that is not served fails in the same
                // way as it would in use.
                return pv::updates::HttpGet(url);
            };
            // Shown without ShowModal(), so the body goes on and can look at the dialog while it
            // works. The frame is its parent and owns it, so it is not deleted here.
            auto* dialog = new UpdatesDialog(&frame, pending, test::AppUserPaths().userDbDir, slow);
            dialog->Show();
            dialog->Install();
            // Install() has returned although each download takes at least 300 ms, so these checks
            // see the dialog in the middle of its work.
            EXPECT_EQ(dialog->GetState(), UpdatesDialog::State::Installing);
            EXPECT_EQ(dialog->StatusText(), U("กำลังติดตั้งอัปเดต..."));
            EXPECT_FALSE(dialog->InstallButton()->IsEnabled());
            EXPECT_FALSE(dialog->CloseButton()->IsEnabled());
            EXPECT_TRUE(dialog->Progress()->IsShown());
            // Close() returns false when the window vetoes the close event; the next line makes
            // sure that the dialog is still there.
            EXPECT_FALSE(dialog->Close());  // refused while busy
            EXPECT_EQ(FindTopLevel<UpdatesDialog>(), dialog);
            Poll([dialog] { return dialog->GetState() == UpdatesDialog::State::Done; },
                 [&, dialog](bool finished) {
                     EXPECT_TRUE(finished);
                     EXPECT_EQ(dialog->Cell(0, 3), U("สำเร็จ"));
                     // rfind with position 0 tests for a prefix: 0 means that the cell starts with
                     // this text. What follows it is not compared. The success in the row after
                     // shows that one failure does not stop the rest.
                     EXPECT_EQ(dialog->Cell(1, 3).rfind(U("ผิดพลาด: download failed for ")), 0u) << dialog->Cell(1, 3);
                     EXPECT_EQ(dialog->Cell(2, 3), U("สำเร็จ"));
                     EXPECT_EQ(dialog->StatusText(), U("สำเร็จ ๒ ผิดพลาด ๑"));
                     EXPECT_FALSE(dialog->InstallButton()->IsEnabled());
                     EXPECT_TRUE(dialog->CloseButton()->IsEnabled());
                     EXPECT_FALSE(dialog->Progress()->IsShown());
                     dialog->Install();  // no way back to Ready
                     EXPECT_EQ(dialog->GetState(), UpdatesDialog::State::Done);
                     Screenshot("updates-one-failure");
                     // Results without a database's key show "?".
                     dialog->ShowResults({{"romanct", "ok"}});
                     // Row 1 is pali, the database left out of these results.
                     EXPECT_EQ(dialog->Cell(1, 3), U("ผิดพลาด: ?"));
                     dialog->Close();
                     checked = true;
                     frame.Close();
                 });
        },
        server_.Url("/patches.toml"));
    EXPECT_TRUE(checked);
}

TEST_F(Updates, AutomaticCheckOpensTheDialogThreeSecondsAfterStart) {
    bool shown = false;
    std::chrono::milliseconds waited{0};
    Run(
        [&](ParentFrame& frame) {
            // Served about 300 ms after the start, well before the check at 3 s asks for it.
            ServeOneStepEach({"thai"});
            auto started = std::chrono::steady_clock::now();  // about 300 ms after the start
            Poll([] { return FindTopLevel<UpdatesDialog>() != nullptr; },
                 [&, started](bool ok) {
                     waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                    started);
                     auto* dialog = FindTopLevel<UpdatesDialog>();
                     shown = ok && dialog;
                     // An if and not an ASSERT, so that without a dialog the poll below still
                     // runs, finds none and closes the window.
                     if (dialog) {
                         EXPECT_EQ(dialog->RowCount(), 1);
                         EXPECT_EQ(dialog->Cell(0, 0), "thai");
                         Click(dialog->CloseButton());
                     }
                     Poll([] { return FindTopLevel<UpdatesDialog>() == nullptr; }, [&](bool) { frame.Close(); });
                 });
        },
        server_.Url("/patches.toml"), true);
    EXPECT_TRUE(shown);
    // The check comes 3000 ms after the start and the clock began at about 300 ms, so some 2700 ms
    // are expected. The limit of 2500 leaves 200 ms for a body that started late.
    EXPECT_GE(waited.count(), 2500);
    EXPECT_TRUE(messages_.empty());  // the automatic check never shows a message box
}

TEST_F(Updates, AutomaticCheckWithTheNetworkDownShowsNothing) {
    bool watched = false;
    Run(
        [&](ParentFrame& frame) {
            auto ticks = std::make_shared<int>(0);
            // Until the check (3 s after the start) has reported, and a little longer.
            Poll(
                [this, ticks] {
                    // Ends at once if a dialog appears. Otherwise the count stays at 0 until the
                    // check has reported and then needs ten more looks, which gives a dialog
                    // opened by mistake the time to show.
                    return FindTopLevel<UpdatesDialog>() != nullptr || (reported_ && *reported_ && ++*ticks >= 10);
                },
                [&](bool) {
                    watched = true;
                    // Shows that a check was really made, so that the silence is not just that of
                    // a check that never started.
                    EXPECT_EQ(checks_, 1);
                    EXPECT_TRUE(reported_ && *reported_);
                    EXPECT_EQ(FindTopLevel<UpdatesDialog>(), nullptr);
                    frame.Close();
                });
        },
        "http://127.0.0.1:1/patches.toml", true);
    EXPECT_TRUE(watched);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Updates, ClosingDoesNotWaitForAStalledCheck) {
    // The index server answers only after 60 s; the manual check waits for it when the user
    // closes the main window.
    server_.Serve("/patches.toml", test::Reply{200, "", 60000});
    std::chrono::steady_clock::time_point closed;
    int code = Run(
        [&](ParentFrame& frame) {
            wxCommandEvent check(wxEVT_MENU, ParentFrame::ID_CHECK_UPDATES);
            frame.ProcessWindowEvent(check);
            // Waits until the request has reached the server, so the window is closed while the
            // check is truly under way.
            Poll([&] { return server_.Hits("/patches.toml") > 0; },
                 [&](bool) {
                     closed = std::chrono::steady_clock::now();
                     frame.Close();
                 });
        },
        server_.Url("/patches.toml"));
    // Taken after Run() has returned, so it covers the whole shutdown. The limit of 5 s is far
    // below the server's 60 s, so a shutdown that waited for the answer would fail.
    auto took = std::chrono::steady_clock::now() - closed;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(server_.Hits("/patches.toml"), 1);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(pv::updates::Workers().Running(), 0);  // the check has ended, not been left behind
    // The abandoned check must not report its failure to a user who has already closed the window.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Updates, ReleaseCheckAtStartOffersTheNewerVersion) {
    // Set before Run(), which copies it into the services. Compared as text, "3.10.0" would come
    // before "3.2.3", because 1 sorts before 2; the offer appears only if the parts are compared
    // as numbers.
    release_ = pv::updates::ReleaseManifest{"3.10.0", {{"linux", "https://d/p.deb"}}};
    wxString installed, latest;
    Run(
        [&](ParentFrame& frame) {
            Poll([] { return FindTopLevel<UpdateDialog>() != nullptr; },
                 [&](bool ok) {
                     auto* dialog = FindTopLevel<UpdateDialog>();
                     ASSERT_TRUE(ok && dialog);
                     for (wxWindow* child : dialog->GetChildren())
                         if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                             // The labels are found by their exact text among the dialog's direct
                             // children. One that is not there leaves its string empty, and the
                             // comparison after Run() fails.
                             if (text->GetLabel() == "3.2.3") installed = text->GetLabel();
                             if (text->GetLabel() == "3.10.0") latest = text->GetLabel();
                         }
                     Click(dialog->remindButton);
                     Poll([] { return FindTopLevel<UpdateDialog>() == nullptr; }, [&](bool) { frame.Close(); });
                 });
        },
        "http://127.0.0.1:1/patches.toml");
    EXPECT_EQ(installed, "3.2.3");
    EXPECT_EQ(latest, "3.10.0");
    EXPECT_FALSE(std::filesystem::exists(test::AppUserPaths().skipVersionFile));  // remind me later
}

TEST_F(Updates, ReleaseAndAboutDialogs) {
    int answer = 0;
    bool aboutSeen = false;
    Run(
        [&](ParentFrame& frame) {
            // Set up before ShowModal(), which does not return until the dialog ends; the poll
            // then runs in the dialog's own event loop and presses the button.
            Poll([] { return FindTopLevel<UpdateDialog>() != nullptr; },
                 [&](bool ok) {
                     auto* dialog = FindTopLevel<UpdateDialog>();
                     ASSERT_TRUE(ok && dialog);
                     EXPECT_EQ(dialog->GetTitle(), U(Tr("Update New Version")));
                     EXPECT_EQ(dialog->downloadButton->GetLabel(), U(Tr("Download")));
                     // The three buttons must be equally wide, whatever the length of their
                     // labels.
                     EXPECT_EQ(dialog->remindButton->GetSize().x, dialog->skipButton->GetSize().x);
                     EXPECT_EQ(dialog->downloadButton->GetSize().x, dialog->skipButton->GetSize().x);
                     Screenshot("release");
                     Click(dialog->skipButton);
                 });
            UpdateDialog release(&frame, "3.2.3", "3.10.0");
            // Returns once the poll above has clicked the skip button, with that button's answer,
            // wxID_NO. The dialog is a local object and goes with the body.
            answer = release.ShowModal();

            // The same order as above: the poll has to be waiting before the click that opens the
            // modal dialog.
            Poll([] { return FindTopLevel<AboutDialog>() != nullptr; },
                 [&](bool ok) {
                     auto* dialog = FindTopLevel<AboutDialog>();
                     ASSERT_TRUE(ok && dialog);
                     EXPECT_EQ(dialog->GetTitle(), U(Tr("About Pothivan")));
                     // Its button reads Thai.
                     auto* okButton = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
                     ASSERT_NE(okButton, nullptr);
                     EXPECT_EQ(okButton->GetLabel(), U("ตกลง"));
                     Screenshot("about");
                     aboutSeen = true;
                     // Ends the modal loop in which the click on the about button is still
                     // waiting.
                     dialog->EndModal(wxID_OK);
                 });
            // The about button of the search window.
            auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
            ASSERT_NE(view, nullptr);
            // Comes back only after the about dialog has been ended by the poll, so the next line
            // can expect to find none.
            Click(view->topBar->aboutButton);
            EXPECT_EQ(FindTopLevel<AboutDialog>(), nullptr);
            frame.Close();
        },
        "http://127.0.0.1:1/patches.toml");
    EXPECT_EQ(answer, wxID_NO);
    EXPECT_TRUE(aboutSeen);
}

}  // namespace
}  // namespace pv::ui::updates
