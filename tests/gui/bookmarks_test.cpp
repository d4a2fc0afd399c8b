// Bookmarks in real windows: a page bookmarked into a folder from the reading window's star menu
// and opened again from it and from the search window's; and a start on an old data.sqlite.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/db/user_database.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_databases.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/dialogs/bookmark_dialogs.h"
#include "ui/dialogs/user_data_dir_dialog.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"

using pv::ui::U;

namespace pv::ui {
namespace {

using pv::test::Poll;

using test::Click;
using test::FindTopLevel;

// Picks the entry of a popup menu with this label, also inside submenus; false when none has it.
bool Pick(wxMenu& menu, const std::string& label) {
    // Finds the entry by label, then asks for the menu that directly holds it, which may be a
    // submenu, and sends the event there. The handler runs before Pick returns; if it opens a
    // modal dialog, Pick does not return until that dialog ends, so a Poll that works the dialog
    // has to be set up first.
    int id = menu.FindItem(U(label));
    if (id == wxNOT_FOUND) return false;
    wxMenu* owner = nullptr;
    if (!menu.FindItem(id, &owner) || !owner) return false;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(owner);
    // True only when a handler took the event, so a label without a working command also fails the
    // test.
    return owner->ProcessEvent(event);
}

// The labels of a menu, submenus as "name[...]".
std::string Outline(wxMenu& menu) {
    // Works depth first. An entry A, a separator and a submenu B holding C give "A|-|B[C]". The
    // label text comes without mnemonics and accelerators, so expected strings hold just the
    // visible words.
    std::string text;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!text.empty()) text += "|";
        text += item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string();
        if (item->GetSubMenu()) text += "[" + Outline(*item->GetSubMenu()) + "]";
    }
    return text;
}

// The old database must be in place before the program starts, because the upgrade is expected to
// be finished when onShown runs. The bookmark steps then build on each other: folder, bookmark in
// the folder, and opening it from two menus.
TEST(Bookmarks, BookmarkAPageIntoAFolderAndOpenItFromTheStarMenus) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    // A data.sqlite of the first layout, which older starts could not use.
    const auto dataDir = home / "data-home" / "Pothivan";
    std::filesystem::create_directories(dataDir);
    {
        // The inner block closes the connection before the program opens the same file.
        SQLite::Database db((dataDir / "data.sqlite").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, total INTEGER "
            "NOT NULL, code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL)");
        db.exec("INSERT INTO History (keywords, total, code, read, skimmed) VALUES ('ธมฺม', 1, 'pali', '', '')");
        // The layout number is kept in SQLite's user_version. It is 1 here and must read
        // DATA_DB_VERSION once the main window is shown.
        db.exec("PRAGMA user_version = 1");
    }
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        EXPECT_EQ(test::AppUserPaths().root, dataDir);
        EXPECT_EQ(ReadUserVersion(test::AppUserPaths().historyDb), DATA_DB_VERSION);
        auto window = frame.Read({.code = "thai", .volume = 1, .page = 1});
        auto* presenter = dynamic_cast<read::Presenter*>(window.get());
        ASSERT_NE(presenter, nullptr);
        auto* view = dynamic_cast<read::View*>(&presenter->View());
        wxMenu* popup = nullptr;
        // The hook hands over the menu of each star click. Only its address is kept, and Pick uses
        // it after the click has returned, so the test relies on the view keeping the menu until
        // the next click.
        view->popupHook = [&popup](wxMenu& menu) { popup = &menu; };
        // Resets the pointer first, so the answer is about this click and not a menu left from an
        // earlier one.
        auto star = [&] {
            popup = nullptr;
            Click(view->toolPanel->starButton);
            return popup != nullptr;
        };

        // An empty tree: only the fixed entries.
        ASSERT_TRUE(star());
        const std::string thaiLine = dialogs::BookmarksOfEditionText("thai");
        // The edition's name said once, whether or not it begins with "ฉบับ".
        EXPECT_EQ(thaiLine, "ที่คั่นหน้าของฉบับหลวง");
        EXPECT_EQ(dialogs::BookmarksOfEditionText("thaimm"), "ที่คั่นหน้าของฉบับมหามกุฏ");
        EXPECT_EQ(Outline(*popup), "คั่นหน้านี้|จัดการคั่นหน้า|-|" + thaiLine);

        // A folder made in the manager, with nothing selected: at the top level.
        Poll([] { return FindTopLevel<dialogs::BookmarkManagerDialog>() != nullptr; },
             [](bool ok) {
                 auto* dialog = FindTopLevel<dialogs::BookmarkManagerDialog>();
                 ASSERT_TRUE(ok && dialog);
                 EXPECT_EQ(dialog->GetTitle(), U("ตัวจัดการที่คั่นหน้า"));
                 // Stands in for the text prompt. The name is given with blanks around it, and the
                 // folder is expected below without them.
                 dialog->answerText = [](const std::string& prompt, const std::string&) {
                     EXPECT_EQ(prompt, "กรุณาป้อนชื่อกลุ่ม");
                     return std::optional<std::string>("  พระสูตร ");
                 };
                 Click(dialog->newFolderButton);
                 // Ends the modal loop, which lets the Pick that opened the manager return.
                 dialog->EndModal(wxID_OK);
             });
        EXPECT_TRUE(Pick(*popup, "จัดการคั่นหน้า"));
        // Reads through a store opened anew, so the folder must have reached the database. Each
        // pair holds the folder's id and its path.
        auto folders = BookmarksOf(test::AppUserPaths(), "thai").FolderPaths();
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(folders[0].second, "พระสูตร");

        // "คั่นหน้านี้" on page 3: the dialog offers the folder; save into it.
        ASSERT_TRUE(presenter->OpenBook(1, 3));
        // The page reached is read back and used in the checks below, instead of assuming the
        // number that was asked for.
        const int page = presenter->CurrentPage();
        ASSERT_TRUE(star());
        Poll([] { return FindTopLevel<dialogs::BookmarkDialog>() != nullptr; },
             [](bool ok) {
                 auto* dialog = FindTopLevel<dialogs::BookmarkDialog>();
                 ASSERT_TRUE(ok && dialog);
                 // Two rows: the top level "หลัก", selected at first, and the folder made above at
                 // index 1.
                 ASSERT_EQ(dialog->folderList->GetCount(), 2u);
                 EXPECT_EQ(dialog->folderList->GetString(0), U("หลัก"));
                 EXPECT_EQ(dialog->folderList->GetSelection(), 0);
                 dialog->folderList->SetSelection(1);
                 dialog->remarkText->SetValue(U(" ศีล "));
                 Click(dialog->saveButton);
             });
        EXPECT_TRUE(Pick(*popup, "คั่นหน้านี้"));
        // The remark was typed as " ศีล ", and the label is built from the trimmed form, so this
        // also checks the trimming.
        const std::string label = BookmarkLabel(1, page, "ศีล");
        // Looks under the folder's id, so a bookmark saved at the top level by mistake would not
        // be found.
        auto inFolder = BookmarksOf(test::AppUserPaths(), "thai").Children(folders[0].first);
        ASSERT_EQ(inFolder.size(), 1u);
        EXPECT_EQ(inFolder[0].Label(), label);

        // Elsewhere again, the star menu shows the folder as a submenu and opens the page.
        ASSERT_TRUE(presenter->OpenBook(1, 1));
        // The menu is asked for again after the save; the one caught earlier does not have the new
        // folder.
        ASSERT_TRUE(star());
        EXPECT_EQ(Outline(*popup), "คั่นหน้านี้|จัดการคั่นหน้า|-|" + thaiLine + "|พระสูตร[" + label + "]");
        EXPECT_TRUE(Pick(*popup, label));
        EXPECT_EQ(presenter->CurrentPage(), page);
        EXPECT_EQ(presenter->CurrentVolume(), 1);

        // The search window's star menu lists the same tree and opens the page too.
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        // The first notebook page is taken to be the search window.
        ASSERT_NE(search, nullptr);
        wxMenu* searchPopup = nullptr;
        search->popupHook = [&searchPopup](wxMenu& menu) { searchPopup = &menu; };
        // Moves away from the bookmarked page again, otherwise the final page check would hold
        // even if the menu did nothing.
        ASSERT_TRUE(presenter->OpenBook(1, 1));
        Click(search->topBar->starButton);
        ASSERT_NE(searchPopup, nullptr);
        // The same tree as in the reading window, but without the entry that bookmarks the current
        // page.
        EXPECT_EQ(Outline(*searchPopup), "จัดการคั่นหน้า|-|" + thaiLine + "|พระสูตร[" + label + "]");
        EXPECT_TRUE(Pick(*searchPopup, label));
        // Asks the presenter that was already open: the search window's menu turns that window to
        // the page.
        EXPECT_EQ(presenter->CurrentPage(), page);

        // Set last, so it is true only when no ASSERT left the callback early. The close is queued
        // and takes effect after the callback has returned.
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    test::StayOffTheNetwork(options);
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
    EXPECT_TRUE(finished);
}

// The labels of a tree control below an item, children as "name[...]".
std::string TreeOutline(wxTreeCtrl* tree, const wxTreeItemId& from) {
    // The text covers only what lies below the given item, not the item itself. The cookie carries
    // the position between GetFirstChild and GetNextChild, so each level of the recursion has its
    // own, and an invalid id ends the loop.
    std::string text;
    wxTreeItemIdValue cookie;
    for (auto child = tree->GetFirstChild(from, cookie); child.IsOk(); child = tree->GetNextChild(from, cookie)) {
        if (!text.empty()) text += "|";
        text += tree->GetItemText(child).utf8_string();
        if (tree->HasChildren(child)) text += "[" + TreeOutline(tree, child) + "]";
    }
    return text;
}

// Works three dialogs in one run, mostly by calling their methods without showing them. The answer
// hooks take the place of the prompts, and effects are read back through a separate store on the
// same database.
TEST(Bookmarks, ManagerFolderAndDataDirectoryDialogs) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        BookmarkStore store = BookmarksOf(test::AppUserPaths(), "pali");
        // Parent 0 is the top level. This builds นอก with ใน inside it, a bookmark on volume 2,
        // page 7 within ใน, and a second one on volume 9, page 1 beside นอก.
        long long outer = store.AddFolder("นอก", 0);
        long long inner = store.AddFolder("ใน", outer);
        long long deep = store.Save("ลึก", 2, 7, inner);
        long long top = store.Save("บน", 9, 1, 0);
        {
            dialogs::BookmarkManagerDialog dialog(&frame, BookmarksOf(test::AppUserPaths(), "pali"));
            EXPECT_EQ(dialog.GetSize(), wxSize(600, 400));
            // Folders first (by volume, then page), everything expanded.
            EXPECT_EQ(TreeOutline(dialog.tree, dialog.tree->GetRootItem()),
                      "นอก[ใน[" + BookmarkLabel(2, 7, "ลึก") + "]]|" + BookmarkLabel(9, 1, "บน"));
            // The hooks are set to agree to everything, so if one of the three commands went ahead
            // without a selection, it would not be stopped by an unanswered prompt.
            dialog.answerText = [](const std::string&, const std::string&) { return std::optional<std::string>("x"); };
            dialog.answerConfirm = [] { return true; };
            dialog.answerFolder = [] { return std::optional<long long>(0); };
            // Nothing selected: edit, move and delete do nothing.
            dialog.tree->UnselectAll();
            dialog.EditSelected();
            dialog.MoveSelected();
            dialog.DeleteSelected();
            // Tree gives the top level with the rest nested below: the folder นอก and the bookmark
            // on volume 9.
            EXPECT_EQ(store.Tree().size(), 2u);
            // A new folder with a bookmark selected goes into the bookmark's folder.
            ASSERT_TRUE(dialog.SelectRow(deep));
            dialog.answerText = [](const std::string&, const std::string&) {
                return std::optional<std::string>("ใหม่");
            };
            dialog.NewFolder();
            // The selected bookmark lies in ใน, so the new folder becomes a sibling of the
            // bookmark. Paths are joined with ">".
            EXPECT_EQ(store.FolderPaths().back().second, "นอก>ใน>ใหม่");
            // A folder never gets a blank name; a bookmark's remark may be cleared.
            dialog.answerText = [](const std::string&, const std::string&) {
                // The same blank answer is used for both edits: the folder ใน keeps its name,
                // while the bookmark's remark becomes empty.
                return std::optional<std::string>("   ");
            };
            ASSERT_TRUE(dialog.SelectRow(inner));
            dialog.EditSelected();
            EXPECT_EQ(store.Find(inner)->note, "ใน");
            ASSERT_TRUE(dialog.SelectRow(top));
            dialog.EditSelected();
            EXPECT_EQ(store.Find(top)->note, "");
            // Folders do not move; a bookmark moves to "หลัก".
            ASSERT_TRUE(dialog.SelectRow(outer));
            dialog.MoveSelected();
            EXPECT_EQ(store.Find(outer)->parentId, 0);
            ASSERT_TRUE(dialog.SelectRow(deep));
            dialog.MoveSelected();
            // answerFolder still gives 0 from above, so the bookmark leaves ใน for the top level.
            // That matters below, where it has to outlive the deletion of นอก.
            EXPECT_EQ(store.Find(deep)->parentId, 0);
            // Deleting a folder takes everything below it; a "no" keeps it.
            ASSERT_TRUE(dialog.SelectRow(outer));
            // Refused first, then agreed to, on the same selected row.
            dialog.answerConfirm = [] { return false; };
            dialog.DeleteSelected();
            EXPECT_TRUE(store.Find(inner));
            dialog.answerConfirm = [] { return true; };
            dialog.DeleteSelected();
            EXPECT_FALSE(store.Find(outer));
            EXPECT_FALSE(store.Find(inner));
            // The folder ใหม่ made under ใน is gone as well, so the deletion reaches more than one
            // level down.
            EXPECT_EQ(store.FolderPaths().size(), 0u);
            // The bookmark moved out earlier is still there, and volume 2 sorts before volume 9.
            // The second label is built with an empty remark.
            EXPECT_EQ(TreeOutline(dialog.tree, dialog.tree->GetRootItem()),
                      BookmarkLabel(2, 7, "ลึก") + "|" + BookmarkLabel(9, 1, ""));
        }
        {
            long long a = store.AddFolder("ก", 0);
            store.AddFolder("ข", a);
            // A bookmark inside the folder, which the folder dialog must leave out: its outline is
            // "ก[ข]" and nothing more.
            store.Save("not a folder", 1, 1, a);
            dialogs::BookmarkFolderDialog dialog(&frame, BookmarksOf(test::AppUserPaths(), "pali"));
            EXPECT_EQ(dialog.GetTitle(), U("เลือกกลุ่ม"));
            EXPECT_EQ(dialog.tree->GetItemText(dialog.tree->GetRootItem()), U("หลัก"));
            EXPECT_EQ(TreeOutline(dialog.tree, dialog.tree->GetRootItem()), "ก[ข]");
            // Set up before ShowModal, which does not return until the callback has chosen a
            // folder and pressed OK.
            Poll([] { return FindTopLevel<dialogs::BookmarkFolderDialog>() != nullptr; },
                 [a](bool ok) {
                     auto* shown = FindTopLevel<dialogs::BookmarkFolderDialog>();
                     ASSERT_TRUE(ok && shown);
                     shown->tree->UnselectAll();
                     Click(shown->okButton);  // without a selection: stays open
                     EXPECT_TRUE(shown->IsModal());
                     EXPECT_FALSE(shown->GetValue());
                     ASSERT_TRUE(shown->SelectFolder(a));
                     Click(shown->okButton);
                 });
            EXPECT_EQ(dialog.ShowModal(), wxID_OK);
            // The choice can still be read after the modal loop, because the dialog object lives
            // until the end of the block.
            EXPECT_EQ(dialog.GetValue(), std::optional<long long>(a));
        }
        {
            // The dialog is given these two maps to work on: TransferDataToWindow fills the
            // controls from them and TransferDataFromWindow writes back into them, as the checks
            // at the end of the block show.
            dialogs::DialogTexts texts{{"path", test::AppUserPaths().root.string()}};
            dialogs::DialogValues values{{"copy", 0}};
            dialogs::SettingUserDataDirDialog dialog(&frame, texts, values);
            EXPECT_EQ(dialog.GetTitle(), U("โปรดเลือกตำแหน่งเก็บข้อมูลใหม่"));
            EXPECT_EQ(dialog.GetSize(), wxSize(600, 150));
            ASSERT_TRUE(dialog.TransferDataToWindow());
            EXPECT_EQ(dialog.pathText->GetValue().utf8_string(), test::AppUserPaths().root.string());
            EXPECT_FALSE(dialog.copyCheckBox->GetValue());
            // A blank field is refused with the message and turns pink.
            int refusals = 0;
            // The message function is shared by the whole class, so the old one is kept and put
            // back afterwards. The replacement only counts, where a message box would wait for a
            // user.
            auto previous = dialogs::DataXferPagesValidator::ShowEmptyFieldMessage;
            dialogs::DataXferPagesValidator::ShowEmptyFieldMessage = [&refusals](wxWindow*) { ++refusals; };
            dialog.pathText->SetValue("   ");
            EXPECT_FALSE(dialog.Validate());
            EXPECT_EQ(refusals, 1);
            EXPECT_EQ(dialog.pathText->GetBackgroundColour(), wxColour("pink"));
            dialogs::DataXferPagesValidator::ShowEmptyFieldMessage = previous;
            dialog.pathText->SetValue(" /tmp/new place ");
            dialog.copyCheckBox->SetValue(true);
            // Validation comes before the transfer, as in a dialog closed with OK, and also has to
            // take the pink away again.
            ASSERT_TRUE(dialog.Validate());
            EXPECT_NE(dialog.pathText->GetBackgroundColour(), wxColour("pink"));
            ASSERT_TRUE(dialog.TransferDataFromWindow());
            EXPECT_EQ(texts["path"], " /tmp/new place ");  // taken untrimmed
            EXPECT_EQ(values["copy"], 1);
        }
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    test::StayOffTheNetwork(options);
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
    EXPECT_TRUE(finished);
}

// Each case is a full start of the program in a fresh home with one bad file. The start must still
// succeed, give one warning that names the file and the feature, and leave the file's bytes alone.
TEST(StartUp, ANewerOrDamagedUserDatabaseIsNamedLeftAsItIsAndTheMainWindowStillOpens) {
    struct Case {
        const char* file;
        int version;  // -1: not a database; -2: a database whose pages are damaged
        const char* feature;
    };
    // Versions 6 and 3 stand for files newer than the program can use. The word in the third field
    // must appear in the warning.
    for (const Case& c : {Case{"data.sqlite", 6, "ประวัติการค้นหา"}, Case{"note.sqlite", 3, "บันทึกข้อความเพิ่มเติม"},
                          Case{"data.sqlite", -1, "ประวัติการค้นหา"}, Case{"fav.sqlite", -2, "ที่คั่นหน้า"}}) {
        // Adds the file and version to the failure messages, as the checks below are the same for
        // all four cases.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.version));
        test::TempDir home;
        test::UseTemporaryHome(home);
        const auto file = home / "data-home" / "Pothivan" / c.file;
        std::filesystem::create_directories(file.parent_path());
        if (c.version == -1) {
            test::WriteText(file, "not a database but a text of some length, to be kept as it is");
        } else {
            {
                SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec("CREATE TABLE History (id INTEGER PRIMARY KEY, keywords text)");
                // 200 rows of 400 hex characters each make about 80,000 characters, so the file is
                // long enough to have pages well beyond the part damaged below.
                db.exec(
                    "INSERT INTO History (keywords) SELECT hex(randomblob(200)) FROM "
                    "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 200) SELECT x FROM c)");
                // Version -2 is only a marker of this test: max(-2, 1) writes 1, so that file is
                // turned down for its damage and not for its number. 6 and 3 are written as they
                // are.
                db.exec("PRAGMA user_version = " + std::to_string(std::max(c.version, 1)));
            }
            if (c.version == -2) {  // a page in the middle overwritten
                std::string bytes = test::ReadText(file);
                // Overwrites bytes 8192 to 8791. The header at the start of the file stays whole,
                // so it still looks like an SQLite database and the damage shows only when its
                // pages are read.
                for (std::size_t i = 8192; i < 8192 + 600 && i < bytes.size(); ++i) bytes[i] = char(0xA5);
                test::WriteText(file, bytes);
            }
        }
        // Taken after the damage is done, so the comparison at the end is with exactly what the
        // program found.
        const std::string before = test::ReadText(file);
        std::vector<std::string> warnings;
        bool shown = false, off = false;
        StartOptions options;
        // Collects the messages instead of showing them, so that their number and wording can be
        // checked after the run.
        options.warn = [&warnings](const std::string& message) { warnings.push_back(message); };
        options.onShown = [&](ParentFrame& frame) {
            shown = true;
            // Asked while the program is running, since the question is what it holds about the
            // file during the run; the answer is kept for the checks after the end.
            off = db::FindUnusable(file).has_value();
            frame.CallAfter([&frame] { frame.Close(); });
        };
        test::StayOffTheNetwork(options);
        char arg0[] = "pothivan";
        char* argv[] = {arg0, nullptr};
        EXPECT_EQ(RunPothivan(1, argv, options), 0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(off);  // the feature stays off for the run
        // An ASSERT, because the next lines read warnings[0]. More than one message for the same
        // file fails too.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.feature), std::string::npos) << warnings[0];
        // Byte for byte the same: the file was not upgraded, repaired or replaced by a new one.
        EXPECT_EQ(test::ReadText(file), before);
    }
}

}  // namespace
}  // namespace pv::ui
