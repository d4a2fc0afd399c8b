// The account dialog in real windows against the loopback stand-in of the account service: sign
// in with a password, upload a backup, find it in the backup list, restore it, sign out; a token
// that the service refuses; passkey sign-in and closing the dialog while it waits. With
// POTHIVAN_SHOT_DIR set, screenshots are written there (needs ImageMagick's import).
// ctest runs each test in a process of its own; run in one process, wxWidgets 3.2's GTK renderer
// crashes drawing a list header in the second application started there (its cached header
// widget went with the first one), so the tests with the backup list are run one a process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>
#include <wx/app.h>
#include <wx/stattext.h>

#include "account_server.h"
#include "app/app.h"
#include "core/backup/backup_archive.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"
#include "core/threads/worker_group.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/account/dialogs.h"
#include "ui/run/parent_frame.h"
#include "ui/texts.h"

using pv::ui::U;

namespace pv::ui::account {
namespace {

using test::AccountServer;
using test::Click;
using test::FindTopLevel;

// Without POTHIVAN_SHOT_DIR it returns before the wxYield, so an ordinary run handles no extra
// events here.
void Screenshot(const std::string& name) {
    const char* dir = std::getenv("POTHIVAN_SHOT_DIR");
    if (!dir) return;
    // Pending paint events are let through first, so that the picture shows what the step has just
    // changed.
    wxYield();
    std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    // A failed capture fails the test but does not stop it: ADD_FAILURE is not fatal, and the
    // script goes on to its next step.
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "screenshot failed: " << command;
}

// The button of a window (or its children) with a label.
wxButton* ButtonLabelled(wxWindow* window, const std::string& label) {
    // A null window gives null, so the result of a FindTopLevel that found nothing can be passed
    // straight in.
    if (!window) return nullptr;
    // The whole label must match. That is what tells "เข้าสู่ระบบ" from "เข้าสู่ระบบด้วยพาสคีย์",
    // which begins with the same words in the same dialog.
    if (auto* button = dynamic_cast<wxButton*>(window); button && button->GetLabel() == U(label)) return button;
    // Depth first, and the first match wins; a label used by two buttons of one window would give
    // the earlier child.
    for (wxWindow* child : window->GetChildren())
        if (auto* found = ButtonLabelled(child, label)) return found;
    return nullptr;
}

// The texts of a window's static labels, one a line.
std::string Labels(wxWindow* window) {
    std::string text;
    // Each text ends in a newline, and a parent's comes before its children's. A hint wrapped over
    // lines keeps its own breaks too, so a search for a long phrase has to allow for them. The
    // window must not be null.
    if (auto* label = dynamic_cast<wxStaticText*>(window)) text += label->GetLabel().utf8_string() + "\n";
    for (wxWindow* child : window->GetChildren()) text += Labels(child);
    return text;
}

// A click made after the current event, for buttons that open a modal dialog.
void ClickLater(wxWindow* window, const std::string& label) {
    wxButton* button = ButtonLabelled(window, label);
    // ASSERT_NE returns from this helper only. The calling step carries on, and its waiting
    // condition then has nothing to make it true.
    ASSERT_NE(button, nullptr) << label;
    // Clicking directly would run the new dialog's modal loop inside the step's action, which
    // would not return until that dialog closed. Queued, the click comes after the action has
    // ended, and the script can go on to wait for the dialog.
    button->CallAfter([button] { Click(button); });
}

// Counts the exact matches over a connection of its own, opened read-only by SQLiteCpp's default,
// so the file must already exist. COUNT(*) gives one row even when nothing matches, which is why
// the result of executeStep needs no check.
int HistoryRows(const std::filesystem::path& db, const std::string& keywords) {
    SQLite::Database data(db.string());
    SQLite::Statement query(data, "SELECT COUNT(*) FROM History WHERE keywords = ?");
    query.bind(1, keywords);
    query.executeStep();
    return query.getColumn(0).getInt();
}

// Replaces the two static hooks of AccountUi, through which the dialogs show messages and open the
// browser, with recorders. No real message box then blocks the script, and the tests can compare
// texts, titles and styles. Each test fills a script through Run and makes its last checks after
// Run has returned.
class AccountWindow : public testing::Test {
protected:
    void SetUp() override {
        // The temporary home comes first, before anything in the test asks for the user's paths.
        test::UseTemporaryHome(home_);
        // The hooks are static and outlive the fixture, so the old ones are kept here and put back
        // in TearDown; the lambdas below capture this and must not be called after the test.
        savedMessage_ = AccountUi::ShowMessage;
        savedBrowser_ = AccountUi::LaunchBrowser;
        server_.AddUser("monk", "pw-ลับมาก");
        AccountUi::ShowMessage = [this](wxWindow*, const wxString& message, const wxString& title, long style) {
            messages_.push_back({message.utf8_string(), title.utf8_string(), style});
            // Every question is answered with yes, so a deletion that asks for confirmation goes
            // ahead at once.
            return wxYES;
        };
        AccountUi::LaunchBrowser = [this](const std::string& url) {
            opened_.push_back(url);
            return true;
        };
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so server_ is still there while the
        // workers finish.
        AccountUi::ShowMessage = savedMessage_;
        AccountUi::LaunchBrowser = savedBrowser_;
        // Pairings left waiting end with their sessions; nothing outlives the test.
        EXPECT_TRUE(pv::account::Workers().WaitIdle(std::chrono::seconds(10)));
    }

    // Runs the application, opens the account dialog and runs `steps` in it; the dialog and the
    // application are closed afterwards.
    void Run(std::function<void(test::Script&, AccountDialog*&)> fill) {
        // Still null when `fill` runs; the first step of the script sets it. Steps therefore have
        // to capture the reference, as a copy of the pointer taken while filling would stay null.
        // These locals can be captured by reference because RunApp returns only when the
        // application has ended.
        AccountDialog* dialog = nullptr;
        test::Script script;
        bool finished = false;
        ui::StartOptions options;
        options.automaticPatchCheck = false;
        // Both addresses lead to the loopback server, whose port is known only at run time, so no
        // test reaches the real service.
        options.adjustCatalogue = [this](Catalogue& cat) {
            cat.accountBaseUrl = server_.BaseUrl();
            cat.accountSignupUrl = server_.BaseUrl() + "/signup/";
        };
        options.onShown = [&](ParentFrame& frame) {
            // Kept in members because the steps use them, and the check of the error log needs its
            // path after Run has returned.
            dataDb_ = test::AppUserPaths().historyDb;
            tokenFile_ = test::AppUserPaths().accountFile;
            errorLog_ = test::AppUserPaths().errorLog;
            // A step with no action, which only waits for the dialog to appear. It has to stay
            // ahead of the steps from `fill`, since those use `dialog` without a check.
            script.steps.push_back({[] {},
                                    [&] {
                                        dialog = FindTopLevel<AccountDialog>();
                                        return dialog != nullptr;
                                    }});
            fill(script, dialog);
            script.finish = [&] {
                // The backup list first; the account dialog once the list's modal loop has ended.
                if (auto* open = FindTopLevel<BackupListDialog>()) open->EndModal(wxID_CLOSE);
                // With no list open the condition holds at once. `finished` is set before the
                // dialog is closed, and the poll that closes the frame waits for it.
                test::Poll([] { return FindTopLevel<BackupListDialog>() == nullptr; },
                           [&](bool) {
                               finished = true;
                               if (auto* open = FindTopLevel<AccountDialog>()) open->Close();
                           });
            };
            // Deferred so that onShown returns before the modal dialog is opened.
            frame.CallAfter([&] {
                // Has to come before OpenAccount, which does not return until the dialog is
                // closed; the steps are carried out by the dialog's own event loop.
                script.Run();
                frame.Presenter()->OpenAccount();  // modal: the script runs inside it
                // The dialog can be gone before the script is: the passkey test closes it in a
                // step of its own. The frame, and with it the application, is closed only once the
                // script's finish has run.
                test::Poll([&] { return finished; }, [&](bool) { frame.Close(); });
            });
        };
        EXPECT_EQ(test::RunApp(options), 0);
        // An exit code of 0 alone would also come from an application that quit before the script
        // reached its end.
        EXPECT_TRUE(finished);
    }

    // Looks through all the messages of the test, not just the last one. A step that waits for a
    // text already shown earlier would therefore go on at once.
    bool HasMessage(const std::string& text) const {
        for (auto& m : messages_)
            if (m.text == text) return true;
        return false;
    }

    // One call of ShowMessage, its strings in UTF-8 so that they compare directly with the
    // literals in the tests.
    struct Message {
        std::string text, title;
        long style;
    };
    std::vector<Message> messages_;
    std::vector<std::string> opened_;
    // Empty until the main window has been shown in Run.
    std::filesystem::path dataDb_, tokenFile_, errorLog_;
    test::TempDir home_;
    AccountServer server_;
    // decltype follows the hook's own type, so a change of its signature needs no change here.
    decltype(AccountUi::ShowMessage) savedMessage_;
    decltype(AccountUi::LaunchBrowser) savedBrowser_;
};

// The steps build on each other: the upload needs the sign-in, the restore needs the uploaded
// backup and the deleted row, and the two list steps need the list left open by the one before.
TEST_F(AccountWindow, SignInUploadListRestoreAndSignOut) {
    const std::string keywords = "พุทฺโธ สงฺโฆ";
    Run([&](test::Script& script, AccountDialog*& dialog) {
        // Each step is an action and a condition; the next action starts only after the condition
        // has come true, so checks on a result belong in the step after the one that caused it.
        auto step = [&](std::function<void()> action, std::function<bool()> until) {
            script.steps.push_back({std::move(action), std::move(until)});
        };
        // Signing in with a password.
        step(
            [&] {
                EXPECT_EQ(dialog->CurrentView(), AccountDialog::View::LoggedOut);
                EXPECT_EQ(dialog->GetTitle(), U("บัญชีผู้ใช้"));
                // The message is there as soon as Click returns, so the handler runs inside the
                // click and the check can follow directly.
                Click(ButtonLabelled(dialog, "เข้าสู่ระบบ"));  // empty fields
                EXPECT_TRUE(HasMessage("ต้องระบุชื่อผู้ใช้และรหัสผ่าน"));
                // The spaces are there on purpose: the next step expects the label to say "monk"
                // without them.
                dialog->usernameField->SetValue("  monk ");
                dialog->passwordField->SetValue(U("pw-ลับมาก"));
                Screenshot("account-logged-out");
                Click(ButtonLabelled(dialog, "เข้าสู่ระบบ"));
                // The click returns while the request is still under way. If the dialog were not
                // busy by now, the step's condition could be judged too early.
                EXPECT_TRUE(dialog->Busy());
                EXPECT_FALSE(ButtonLabelled(dialog, "สมัครสมาชิก...")->IsEnabled());
            },
            [&] { return dialog->CurrentView() == AccountDialog::View::LoggedIn && !dialog->Busy(); });
        // Uploading a backup that holds one search.
        step(
            [&] {
                EXPECT_NE(Labels(dialog).find("เข้าสู่ระบบ: monk"), std::string::npos) << Labels(dialog);
                // "-" stands in the label while nothing has been uploaded; after the upload the
                // next step expects the time there.
                EXPECT_NE(Labels(dialog).find("อัปโหลดล่าสุด: -"), std::string::npos);
                // Written straight into the history database of the running application, so that
                // the backup has a row that can be recognised after the restore.
                ASSERT_TRUE(pv::backup::ImportHistory(dataDb_, {keywords, 3, "thai", "", "", "", ""}));
                Click(ButtonLabelled(dialog, "อัปโหลดขึ้นคลาวด์"));
                EXPECT_TRUE(dialog->Busy());
            },
            [&] { return HasMessage("อัปโหลดสำเร็จ") && !dialog->Busy(); });
        // The backup in the list.
        step(
            [&] {
                ASSERT_EQ(server_.Backups().size(), 1u);
                EXPECT_NE(server_.Backups()[0].bytes.substr(0, 2), "");
                // The time is read from the token file and then looked for in the label, which
                // shows that the stored value and the displayed one are the same text.
                std::string last = TokenStore(tokenFile_).Member("last_upload");
                EXPECT_EQ(last.size(), 19u);
                EXPECT_NE(Labels(dialog).find("อัปโหลดล่าสุด: " + last), std::string::npos);
                Screenshot("account-uploaded");
                // The search goes, to come back with the restore.
                SQLite::Database(dataDb_.string(), SQLite::OPEN_READWRITE)
                    .exec("DELETE FROM History WHERE keywords = '" + keywords + "'");
                // Without this check the count of 1 after the restore could come from a row that
                // was never deleted.
                ASSERT_EQ(HistoryRows(dataDb_, keywords), 0);
                // Backups of the phone apps and an older desktop one, as other devices left them.
                server_.AddBackup("PC", "user_data/older.pvz", "2026-01-01T08:00:00Z", "not this one");
                // With the upload and the "PC" one, page 0 gets two backups. This one goes to page
                // 2 and the "android" one to page 1, while "windows" belongs to no page. The
                // contents "{not json" are what makes its download fail later.
                server_.AddBackup("ios", "user_data/phone.json", "2026-02-01T08:00:00Z", "{not json");
                server_.AddBackup("android", "user_data/tablet.js", "2026-03-01T08:00:00Z", "x");
                server_.AddBackup("windows", "user_data/other.bin", "2026-04-01T08:00:00Z", "x");
                // The list is modal, so the click has to wait until this action has returned.
                ClickLater(dialog, "จัดการข้อมูลสำรอง...");
            },
            [&] {
                auto* list = FindTopLevel<BackupListDialog>();
                // The list opens before its rows have arrived; the count of 2 is the uploaded
                // backup and older.pvz.
                return list && !list->Busy() && list->lists[0]->GetItemCount() == 2;
            });
        // Restoring it.
        step(
            [&] {
                auto* list = FindTopLevel<BackupListDialog>();
                EXPECT_EQ(list->GetTitle(), U("จัดการข้อมูลสำรอง"));
                // Newest first; "PC" in capitals on the PC page; the unknown platform dropped.
                EXPECT_EQ(list->lists[0]->GetItemText(0, 1), U(server_.LastUploadTitle()));
                // Column 1 shows the file name without its folder: "user_data/older.pvz" becomes
                // "older.pvz". Column 0 shows the time just as the server sent it.
                EXPECT_EQ(list->lists[0]->GetItemText(1, 1), "older.pvz");
                EXPECT_EQ(list->lists[0]->GetItemText(1, 0), "2026-01-01T08:00:00Z");
                EXPECT_EQ(list->lists[1]->GetItemCount(), 1);
                EXPECT_EQ(list->lists[2]->GetItemCount(), 1);
                // Row 0 is the backup uploaded above, the only one here with real contents;
                // older.pvz holds just the words "not this one".
                list->lists[0]->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                Screenshot("account-backup-list");
                Click(ButtonLabelled(list, "ดาวน์โหลด"));
                EXPECT_TRUE(list->Busy());
            },
            [&] { return HasMessage("นำเข้าข้อมูลสำเร็จ") && !FindTopLevel<BackupListDialog>()->Busy(); });
        // A phone backup that is not what its platform says.
        step(
            [&] {
                // The row deleted before the list was opened is back, and only once.
                EXPECT_EQ(HistoryRows(dataDb_, keywords), 1);
                auto* list = FindTopLevel<BackupListDialog>();
                // The page is changed as well as the row selected, because each platform has a
                // list control of its own. The file is fetched but turned down for its contents,
                // and the list stays open afterwards.
                list->pages->SetSelection(2);
                list->lists[2]->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                Click(ButtonLabelled(list, "ดาวน์โหลด"));
            },
            [&] { return HasMessage("ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ iOS") && !FindTopLevel<BackupListDialog>()->Busy(); });
        // Closed by its own button here, which ends its modal loop; Run's finish then finds no
        // list to close.
        step([&] { Click(ButtonLabelled(FindTopLevel<BackupListDialog>(), "ปิด")); },
             [&] { return FindTopLevel<BackupListDialog>() == nullptr; });
        // Signing out.
        step([&] { Click(ButtonLabelled(dialog, "ออกจากระบบ")); },
             [&] { return dialog->CurrentView() == AccountDialog::View::LoggedOut && !dialog->Busy(); });
        step(
            [&] {
                // Signing out works on both sides: the stored token is deleted, and the server is
                // told exactly once.
                EXPECT_FALSE(std::filesystem::exists(tokenFile_));
                EXPECT_EQ(server_.Hits("/rest-auth/logout/"), 1);
                Screenshot("account-signed-out");
            },
            [] { return true; });
    });
    // Only the complaint about empty fields carries the title of the sign-in action. The other
    // messages, successes as well as the refused phone backup, carry the common title.
    for (auto& m : messages_) EXPECT_EQ(m.title, m.text == "ต้องระบุชื่อผู้ใช้และรหัสผ่าน" ? "เข้าสู่ระบบ" : MSGBOX_TITLE);
    // Neither the password nor a token reaches the error log.
    std::string log = std::filesystem::exists(errorLog_) ? test::ReadText(errorLog_) : "";
    EXPECT_EQ(log.find("pw-ลับมาก"), std::string::npos);
    EXPECT_EQ(log.find("tok1-"), std::string::npos);
}

TEST_F(AccountWindow, ServiceAddressFieldSavesTheAddressAndSignsInThere) {
    // A second server, so that the hit counts show which address the sign-in went to. Declared
    // before Run, it lives until the application has ended.
    AccountServer other;
    other.AddUser("nun", "pw-2");
    Run([&](test::Script& script, AccountDialog*& dialog) {
        script.steps.push_back(
            {[&] {
                 EXPECT_EQ(dialog->serviceField->GetValue().utf8_string(), server_.BaseUrl());
                 // Plain http to another machine would carry the password in the clear.
                 dialog->serviceField->SetValue("http://account.example.org");
                 Click(ButtonLabelled(dialog, "ใช้ที่อยู่นี้"));
                 EXPECT_TRUE(HasMessage("ที่อยู่บริการต้องขึ้นต้นด้วย https:// (http:// ใช้ได้กับเครื่องนี้เท่านั้น)"));
                 // A refused address leaves nothing behind: the settings file is not even created.
                 EXPECT_FALSE(std::filesystem::exists(test::AppUserPaths().configDir / SERVICES_FILE_NAME));
                 // Plain http is accepted here because the server is on this machine. The slash
                 // added at the end is expected to be gone from the saved address.
                 dialog->serviceField->SetValue(U(other.BaseUrl() + "/"));
                 Click(ButtonLabelled(dialog, "ใช้ที่อยู่นี้"));
                 // Read back from disk, not from the field, so this covers the saving itself.
                 EXPECT_EQ(LoadServiceSettings(test::AppUserPaths().configDir).accountUrl, other.BaseUrl());
                 // The sign-in follows in the same dialog with no restart, so the new address has
                 // to take effect at once.
                 dialog->usernameField->SetValue("nun");
                 dialog->passwordField->SetValue("pw-2");
                 Click(ButtonLabelled(dialog, "เข้าสู่ระบบ"));
             },
             [&] { return dialog->CurrentView() == AccountDialog::View::LoggedIn && !dialog->Busy(); }});
        script.steps.push_back({[&] {
                                    EXPECT_EQ(other.Hits("/rest-auth/login/"), 1);
                                    EXPECT_EQ(server_.Hits("/rest-auth/login/"), 0);
                                },
                                [] { return true; }});
    });
}

// A token can become invalid while the dialog still shows the user as signed in. The next request
// has to notice it, forget the token and return to the sign-in view.
TEST_F(AccountWindow, RefusedTokenWhileListingSignsOut) {
    Run([&](test::Script& script, AccountDialog*& dialog) {
        script.steps.push_back({[&] {
                                    dialog->usernameField->SetValue("monk");
                                    dialog->passwordField->SetValue(U("pw-ลับมาก"));
                                    Click(ButtonLabelled(dialog, "เข้าสู่ระบบ"));
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::LoggedIn; }});
        script.steps.push_back({[&] {
                                    // Only the server's side changes; the dialog still holds its
                                    // token and learns of the refusal from the reply to the click
                                    // below.
                                    server_.RevokeTokens();
                                    Click(ButtonLabelled(dialog, "ดาวน์โหลดล่าสุด"));
                                },
                                [&] { return !messages_.empty() && !dialog->Busy(); }});
        script.steps.push_back({[&] {
                                    EXPECT_EQ(messages_.back().text, "เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่");
                                    // The style is a set of flags, so the icon's bit is masked out
                                    // before it is compared.
                                    EXPECT_EQ(messages_.back().style & wxICON_ERROR, wxICON_ERROR);
                                    EXPECT_EQ(dialog->CurrentView(), AccountDialog::View::LoggedOut);
                                    EXPECT_FALSE(std::filesystem::exists(tokenFile_));
                                    // One request only: the refused listing is not tried again.
                                    EXPECT_EQ(server_.Hits("/user_data_list/"), 1);
                                },
                                [] { return true; }});
    });
    // The refusal and the sign-out it causes are reported together, in a single message.
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(AccountWindow, PasskeySignInAndClosingWhileItWaits) {
    server_.SetBeginBody(server_.DefaultBeginBody(1));
    // The first poll finds the request still waiting and the second brings the token, so the
    // pairing view stays up long enough for the next step to look at it.
    server_.QueuePolls({AccountServer::Pending(), AccountServer::Approved("tok-passkey", "monk")});
    Run([&](test::Script& script, AccountDialog*& dialog) {
        script.steps.push_back({[&] { Click(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์")); },
                                [&] { return dialog->CurrentView() == AccountDialog::View::Pairing; }});
        script.steps.push_back({[&] {
                                    std::string labels = Labels(dialog);
                                    // The wrapping can put a newline where the text has a space.
                                    // The no-break space inside the quoted button name is a
                                    // different character and stays as it is, so the search below
                                    // has to contain it.
                                    std::replace(labels.begin(), labels.end(), '\n', ' ');  // the hint is wrapped
                                    EXPECT_NE(labels.find(AccountServer::USER_CODE), std::string::npos) << labels;
                                    EXPECT_NE(labels.find("อย่ากด \"ใช่\u00A0อนุญาต\""), std::string::npos) << labels;
                                    // The user code is meant to be compared by eye with the web
                                    // page; the device code must not appear in the window.
                                    EXPECT_EQ(labels.find(AccountServer::DEVICE_CODE), std::string::npos);
                                    ASSERT_EQ(opened_.size(), 1u);
                                    EXPECT_EQ(opened_[0],
                                              server_.BaseUrl() + "/device/?code=" + AccountServer::USER_CODE);
                                    Screenshot("account-pairing");
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::LoggedIn; }});
        // Signed in by the browser; then a second pairing that the user abandons.
        script.steps.push_back({[&] {
                                    // The token of the approved poll is stored just as one from a
                                    // password sign-in would be.
                                    EXPECT_EQ(TokenStore(tokenFile_).Member("token"), "tok-passkey");
                                    EXPECT_NE(Labels(dialog).find("เข้าสู่ระบบ: monk"), std::string::npos);
                                    Click(ButtonLabelled(dialog, "ออกจากระบบ"));
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::LoggedOut; }});
        script.steps.push_back({[&] {
                                    // The approval is third in the queue and the dialog is closed
                                    // as soon as the pairing view appears, so collecting it would
                                    // take polls made after the close.
                                    server_.QueuePolls({AccountServer::Pending(), AccountServer::Pending(),
                                                        AccountServer::Approved("tok-late", "monk")});
                                    Click(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์"));
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::Pairing; }});
        // A waiting pairing does not hold the dialog open, unlike an upload. The condition
        // searches for the window again instead of using `dialog`, which may no longer point to a
        // living object.
        script.steps.push_back({[&] { dialog->Close(); }, [] { return FindTopLevel<AccountDialog>() == nullptr; }});
    });
    // The text after << is evaluated only when the check fails, and then there is a first message
    // to show.
    EXPECT_TRUE(messages_.empty()) << messages_.front().text;
    // The approval the browser would give later is never collected.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The first token went with the sign-out, so a file here could only come from the late
    // approval.
    EXPECT_FALSE(std::filesystem::exists(tokenFile_));
    // The first pairing takes two polls, pending and approved. That leaves room for one by the
    // second pairing before it stops: 2 + 1 = 3.
    EXPECT_LE(server_.Hits("/api/passkeys/desktop/poll/"), 3);
}

// Takes the sign-up dialog through its two complaints before the valid attempt. The message count
// goes 1, 2, 3, so each click is seen to give one message.
TEST_F(AccountWindow, SignUpChecksItsFieldsAndDoesNotSignIn) {
    Run([&](test::Script& script, AccountDialog*& dialog) {
        script.steps.push_back(
            {[&] { ClickLater(dialog, "สมัครสมาชิก..."); }, [] { return FindTopLevel<SignUpDialog>() != nullptr; }});
        script.steps.push_back({[&] {
                                    auto* signUp = FindTopLevel<SignUpDialog>();
                                    EXPECT_EQ(signUp->GetTitle(), U("สมัครสมาชิก"));
                                    // The spaces around the address are expected to be gone both
                                    // from the request and from the confirmation message.
                                    signUp->emailField->SetValue("  new@example.org ");
                                    signUp->usernameField->SetValue("novice");
                                    // The password is still missing, so this stops at the check
                                    // for empty fields, before the passwords are compared.
                                    Click(ButtonLabelled(signUp, "สมัครสมาชิก"));
                                    ASSERT_EQ(messages_.size(), 1u);
                                    EXPECT_EQ(messages_.back().text, "ต้องระบุอีเมล ชื่อผู้ใช้ และรหัสผ่าน");
                                    signUp->passwordField->SetValue("pw-1");
                                    signUp->confirmField->SetValue("pw-2");
                                    Click(ButtonLabelled(signUp, "สมัครสมาชิก"));
                                    ASSERT_EQ(messages_.size(), 2u);
                                    EXPECT_EQ(messages_.back().text, "รหัสผ่านไม่ตรงกัน");
                                    EXPECT_EQ(messages_.back().title, "สมัครสมาชิก");
                                    // Neither of the two failed attempts has sent anything to the
                                    // server.
                                    EXPECT_EQ(server_.LastRegistration(), "");
                                    signUp->confirmField->SetValue("pw-1");
                                    Click(ButtonLabelled(signUp, "สมัครสมาชิก"));
                                    // From here the request is under way: Cancel is disabled and
                                    // closing is refused until the reply comes. On success the
                                    // dialog closes itself, which is what the step waits for.
                                    EXPECT_TRUE(signUp->Busy());
                                    EXPECT_FALSE(ButtonLabelled(signUp, "ยกเลิก")->IsEnabled());
                                    signUp->Close();  // refused while busy
                                    EXPECT_TRUE(signUp->IsShown());
                                },
                                [] { return FindTopLevel<SignUpDialog>() == nullptr; }});
        script.steps.push_back({[&] {
                                    ASSERT_EQ(messages_.size(), 3u);
                                    EXPECT_EQ(messages_.back().text, "ส่งอีเมลยืนยันไปยัง new@example.org แล้ว");
                                    EXPECT_EQ(messages_.back().title, "สมัครสมาชิก");
                                    EXPECT_NE(server_.LastRegistration().find(R"("email":"new@example.org")"),
                                              std::string::npos);
                                    // The account still has to be confirmed by e-mail, so there is
                                    // no token and the sign-in view stays.
                                    EXPECT_EQ(dialog->CurrentView(), AccountDialog::View::LoggedOut);
                                    EXPECT_FALSE(std::filesystem::exists(tokenFile_));
                                },
                                [] { return true; }});
    });
}

TEST_F(AccountWindow, DeletingABackupAsksAndListsAgain) {
    // Added before the application starts, oldest first, while the list is expected to show them
    // newest first.
    server_.AddBackup("pc", "user_data/one.pvz", "2026-12-01T08:00:00Z", "1");
    server_.AddBackup("pc", "user_data/two.pvz", "2026-12-02T08:00:00Z", "2");
    Run([&](test::Script& script, AccountDialog*& dialog) {
        script.steps.push_back({[&] {
                                    dialog->usernameField->SetValue("monk");
                                    dialog->passwordField->SetValue(U("pw-ลับมาก"));
                                    Click(ButtonLabelled(dialog, "เข้าสู่ระบบ"));
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::LoggedIn; }});
        script.steps.push_back({[&] { ClickLater(dialog, "จัดการข้อมูลสำรอง..."); },
                                [] {
                                    auto* list = FindTopLevel<BackupListDialog>();
                                    return list && !list->Busy() && list->lists[0]->GetItemCount() == 2;
                                }});
        script.steps.push_back({[&] {
                                    auto* list = FindTopLevel<BackupListDialog>();
                                    Click(ButtonLabelled(list, "ลบ"));  // nothing selected: nothing asked
                                    EXPECT_TRUE(messages_.empty());
                                    // two.pvz is a day newer than one.pvz and therefore in row 0,
                                    // the row that is deleted next.
                                    EXPECT_EQ(list->lists[0]->GetItemText(0, 1), "two.pvz");
                                    list->lists[0]->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                                    Click(ButtonLabelled(list, "ลบ"));
                                    // The question is recorded during the click, and the hook's
                                    // answer of yes starts the deletion straight away.
                                    ASSERT_EQ(messages_.size(), 1u);
                                    EXPECT_EQ(messages_[0].text, "ลบข้อมูลสำรองนี้ถาวรหรือไม่?");
                                    EXPECT_EQ(messages_[0].title, "ยืนยัน");
                                    EXPECT_TRUE(messages_[0].style & wxYES_NO);
                                },
                                [] {
                                    auto* list = FindTopLevel<BackupListDialog>();
                                    // The count falls from 2 to 1 once the list has been fetched
                                    // again.
                                    return list && !list->Busy() && list->lists[0]->GetItemCount() == 1;
                                }});
        script.steps.push_back({[&] {
                                    auto* list = FindTopLevel<BackupListDialog>();
                                    EXPECT_EQ(list->lists[0]->GetItemText(0, 1), "one.pvz");
                                    ASSERT_EQ(server_.Backups().size(), 1u);
                                    EXPECT_EQ(server_.Backups()[0].file, "user_data/one.pvz");
                                    // One listing when the dialog opened and one after the
                                    // deletion: the rows are taken from the server again, not just
                                    // removed from the window.
                                    EXPECT_EQ(server_.Hits("/user_data_list/"), 2);
                                },
                                [] { return true; }});
    });
}

TEST_F(AccountWindow, BusyDialogRefusesToCloseAndFailuresEndInOneMessage) {
    // Holds back the reply to the upload, so that the dialog is certainly still busy when the step
    // below tries to close it.
    server_.Fail("/upload/", test::AccountReply::Slow(1500));
    Run([&](test::Script& script, AccountDialog*& dialog) {
        script.steps.push_back({[&] {
                                    dialog->usernameField->SetValue("monk");
                                    dialog->passwordField->SetValue(U("pw-ลับมาก"));
                                    Click(ButtonLabelled(dialog, "เข้าสู่ระบบ"));
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::LoggedIn; }});
        script.steps.push_back({[&] {
                                    Click(ButtonLabelled(dialog, "อัปโหลดขึ้นคลาวด์"));
                                    // Close is only a request, which the dialog turns down while
                                    // busy; the window must still be shown afterwards.
                                    dialog->Close();
                                    EXPECT_TRUE(dialog->IsShown());
                                    EXPECT_TRUE(dialog->Busy());
                                },
                                [&] { return !dialog->Busy(); }});
        // The stand-in's slow reply is "{}": a success.
        script.steps.push_back({[&] {
                                    EXPECT_TRUE(HasMessage("อัปโหลดสำเร็จ"));
                                    server_.Fail("/user_data_list/", test::AccountReply::ServerErrorPage());
                                    // Waiting for "not busy" alone is enough, because the click
                                    // itself makes the dialog busy before it returns.
                                    Click(ButtonLabelled(dialog, "ดาวน์โหลดล่าสุด"));
                                },
                                [&] { return !dialog->Busy(); }});
        script.steps.push_back({[&] {
                                    ASSERT_EQ(messages_.size(), 2u);
                                    // The body of the error reply is shown unchanged. Compare the
                                    // passkey sign-in, which shows "HTTP 500" for the same reply.
                                    EXPECT_EQ(messages_[1].text, test::AccountReply::ServerErrorPage().body);
                                    // A server error says nothing about the token, so the user
                                    // stays signed in and the next attempt needs no password.
                                    EXPECT_EQ(dialog->CurrentView(), AccountDialog::View::LoggedIn);
                                    server_.Fail("/user_data_list/", test::AccountReply::Dropped());
                                    Click(ButtonLabelled(dialog, "ดาวน์โหลดล่าสุด"));
                                },
                                [&] { return !dialog->Busy(); }});
        script.steps.push_back(
            {[&] {
                 ASSERT_EQ(messages_.size(), 3u);
                 // Only the beginning is compared: the text after the blank line is the detail of
                 // the failed connection, which can differ from one system to another.
                 EXPECT_TRUE(messages_[2].text.starts_with("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้ กรุณาตรวจสอบอินเทอร์เน็ต\n\n"))
                     << messages_[2].text;
                 EXPECT_TRUE(std::filesystem::exists(tokenFile_));  // only a refused token signs out
             },
             [] { return true; }});
    });
}

// Four pairings in one dialog: a server error, a denial in the browser, an address that is not
// accepted, and a cancel. Each has to leave the dialog ready for the next, and only the first
// three give a message.
TEST_F(AccountWindow, PasskeyFailuresAreShownOnce) {
    server_.Fail("/api/passkeys/desktop/begin/", test::AccountReply::ServerErrorPage());
    Run([&](test::Script& script, AccountDialog*& dialog) {
        // Both conditions are needed, since the next step starts another pairing and the first
        // must have ended by then.
        script.steps.push_back({[&] { Click(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์")); },
                                [&] { return !messages_.empty() && !dialog->Pairing(); }});
        script.steps.push_back({[&] {
                                    EXPECT_EQ(messages_[0].text, "เข้าสู่ระบบด้วยพาสคีย์ไม่สำเร็จ\n\nHTTP 500");
                                    EXPECT_EQ(messages_[0].style & wxICON_ERROR, wxICON_ERROR);
                                    // The request failed before any address was received, so there
                                    // was nothing to open.
                                    EXPECT_TRUE(opened_.empty());
                                    EXPECT_EQ(dialog->CurrentView(), AccountDialog::View::LoggedOut);
                                    EXPECT_FALSE(dialog->Busy());
                                    // The failure set before Run would otherwise still answer the
                                    // begin request of the next pairing.
                                    server_.ClearFailures();
                                    server_.SetBeginBody(server_.DefaultBeginBody(1));
                                    server_.QueuePolls({AccountServer::Denied()});
                                    Click(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์"));
                                },
                                [&] { return messages_.size() == 2 && !dialog->Pairing(); }});
        script.steps.push_back(
            {[&] {
                 EXPECT_EQ(messages_[1].text, "คำขอเข้าสู่ระบบถูกปฏิเสธในเบราว์เซอร์");
                 // A denial is the user's own decision, so it comes with the information icon; the
                 // failed request above had the error icon.
                 EXPECT_EQ(messages_[1].style & wxICON_INFORMATION, wxICON_INFORMATION);
                 EXPECT_EQ(dialog->CurrentView(), AccountDialog::View::LoggedOut);
                 // Opened for the denied pairing; the failed one before it did not reach that
                 // point.
                 EXPECT_EQ(opened_.size(), 1u);
                 // A verification page elsewhere: no code shown, no browser opened.
                 server_.SetBeginBody(
                     R"({"device_code": "d", "user_code": "C", "verification_url": "https://evil.example/"})");
                 Click(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์"));
             },
             [&] { return messages_.size() == 3 && !dialog->Pairing(); }});
        script.steps.push_back({[&] {
                                    EXPECT_EQ(messages_[2].text,
                                              "เข้าสู่ระบบด้วยพาสคีย์ไม่สำเร็จ\n\nunexpected verification_url");
                                    // Still 1: the address was turned down before the browser was
                                    // called.
                                    EXPECT_EQ(opened_.size(), 1u);
                                    // A pairing the user cancels.
                                    server_.SetBeginBody(server_.DefaultBeginBody(1));
                                    server_.QueuePolls({});
                                    Click(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์"));
                                },
                                [&] { return dialog->CurrentView() == AccountDialog::View::Pairing; }});
        // Cancelling returns to the sign-in view without a message, so the count stays at 3 in the
        // step below.
        script.steps.push_back({[&] { Click(ButtonLabelled(dialog, "ยกเลิก")); },
                                [&] { return dialog->CurrentView() == AccountDialog::View::LoggedOut; }});
        script.steps.push_back({[&] {
                                    EXPECT_FALSE(dialog->Pairing());
                                    EXPECT_FALSE(dialog->Busy());
                                    EXPECT_EQ(messages_.size(), 3u);
                                    // The button has to be usable again, or the user could not
                                    // start another pairing without reopening the dialog.
                                    EXPECT_TRUE(ButtonLabelled(dialog, "เข้าสู่ระบบด้วยพาสคีย์")->IsEnabled());
                                },
                                [] { return true; }});
    });
}

// Holds two functions to one table, since they word the same error differently. A 401 means an
// expired session in general, but during a pairing there is no session yet and the server's own
// message is given.
TEST(AccountErrorTexts, ByStatus) {
    struct Case {
        int status;
        // `shown` is for AccountErrorText, `pairingDetail` for PairingFailureDetail. With status 0
        // the first puts the advice about the connection and a blank line before the message. The
        // second replaces a message that is empty, an HTML page or part of a 500 reply with the
        // status: 500 with "oops" gives "HTTP 500", while the first gives "oops".
        std::string message, shown, pairingDetail;
    } cases[] = {
        {401, "Invalid token.", "เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่", "Invalid token."},
        {404, "Not found.", "ไม่พบข้อมูลสำรอง", "Not found."},
        {0, "Failed to connect to 127.0.0.1 port 1",
         "ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้ กรุณาตรวจสอบอินเทอร์เน็ต\n\nFailed to connect to 127.0.0.1 port 1",
         "Failed to connect to 127.0.0.1 port 1"},
        {400, "Unable to log in.", "Unable to log in.", "Unable to log in."},
        {422, "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ iOS", "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ iOS", "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ iOS"},
        {503, "", "HTTP 503", "HTTP 503"},
        {500, "oops", "oops", "HTTP 500"},
        {400, "  \n<!doctype html><html>", "  \n<!doctype html><html>", "HTTP 400"},
        {-1, "", "HTTP -1", "HTTP -1"},
        {429, "Request was throttled.", "Request was throttled.", "มีคำขอมากเกินไป กรุณารอสักครู่แล้วลองใหม่"},
    };
    for (auto& c : cases) {
        AccountError error(c.status, c.message);
        // The status is printed on a failure, as the loop alone would not tell which row it was.
        EXPECT_EQ(AccountErrorText(error).utf8_string(), c.shown) << c.status;
        EXPECT_EQ(PairingFailureDetail(error).utf8_string(), c.pairingDetail) << c.status;
    }
    // The bytes C2 A0 are the no-break space in UTF-8, which keeps the two words of the button
    // name on one line when the hint is wrapped.
    EXPECT_EQ(PairingHint().utf8_string(),
              "ลงชื่อเข้าใช้ในเบราว์เซอร์ที่เปิดขึ้น แล้วตรวจว่าหน้าเว็บแสดงรหัสเดียวกันนี้ ถ้าไม่ตรงกัน อย่ากด "
              "\"ใช่\xC2\xA0อนุญาต\"");
    EXPECT_EQ(std::string(MSGBOX_TITLE), "Pothivan \xE2\x80\x94 บัญชีผู้ใช้");
}

}  // namespace
}  // namespace pv::ui::account
