#include "run/app.h"

#include <iostream>

#include <wx/dir.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "annotations/notes.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "compare/compare_history.h"
#include "db/object_mapper.h"
#include "errors/uncaught.h"
#include "read/view.h"
#include "run/parent_frame.h"
#include "run/post.h"
#include "search/history.h"
#include "search/presenter.h"
#include "threads/ui_post.h"
#include "updates/background.h"
#include "updates/dialogs.h"
#include "updates/release.h"
#include "utils/session_store.h"
#include "utils/user_databases.h"

#ifdef __WXOSX__
#include <unistd.h>
#endif

namespace pv::ui {

namespace fs = std::filesystem;

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// Images that result pages show by name, as 24 x 24 PNG in the in-memory file system.
void RegisterMemoryImages(const fs::path& resources) {
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    const std::pair<const char*, const char*> images[] = {
        {"edit-notes.png", NOTES_IMAGE}, {"ok.png", OK_IMAGE}, {"not-ok.png", NOT_OK_IMAGE}};
    for (const auto& [name, file] : images) {
        wxImage image;
        if (!image.LoadFile(U((resources / file).string()), wxBITMAP_TYPE_PNG)) {
            std::cerr << "cannot load image " << (resources / file) << std::endl;
            continue;
        }
        wxMemoryFSHandler::AddFile(name, image.Scale(24, 24, wxIMAGE_QUALITY_HIGH), wxBITMAP_TYPE_PNG);
    }
}

void RegisterPrivateFonts(const fs::path& fonts) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fonts, ec))
        if (entry.path().extension() == ".ttf")
            if (!wxFont::AddPrivateFont(U(entry.path().string())))
                std::cerr << "cannot register font " << entry.path() << std::endl;
}

#ifdef __WXOSX__
// Unpackaged runs restart themselves once with the light system appearance.
void EnsureLightAppearance(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "-NSRequiresAquaSystemAppearance") return;
    std::string exe = argv[0];
    if (exe.find(".app/Contents/MacOS/") != std::string::npos) return;  // packaged
    std::vector<char*> args(argv, argv + argc);
    args.push_back(const_cast<char*>("-NSRequiresAquaSystemAppearance"));
    args.push_back(const_cast<char*>("YES"));
    args.push_back(nullptr);
    execv(argv[0], args.data());
}
#endif

ParentFrameServices DefaultServices() {
    ParentFrameServices services;
    services.makeSearchWindow = [](ParentFrame& frame) { return search::CreateSearchWindow(frame); };
    services.makeReadWindow = [](ParentFrame& frame, const std::string& code) {
        return read::CreateReadWindow(frame, code);
    };
    services.checkPatches = [](std::function<void(PendingPatches)> done) {
        pv::updates::check_in_background(std::move(done));
    };
    services.showUpdates = [](wxWindow* parent, const PendingPatches& pending) {
        updates::UpdatesDialog dialog(parent, pending);
        dialog.ShowModal();
    };
    const Catalogue& cat = Cat();
    std::vector<std::string> manifests = {cat.LATEST_INFO_URL, cat.LATEST_INFO_FALLBACK_URL};
    services.fetchRelease = [manifests] { return pv::updates::fetch_update_manifest(manifests); };
    return services;
}

void ReportToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message) {
    std::cerr << "toolkit check failed: " << file.utf8_string() << ":" << line << " in " << function.utf8_string()
              << ": " << condition.utf8_string() << (message.empty() ? "" : " (" + message.utf8_string() + ")")
              << std::endl;
}

// A start that cannot go on: a message box and an entry in the error log.
int FailStart(const std::string& message) {
    ReportUncaught(message);
    wxMessageBox(U("เริ่มโปรแกรมไม่ได้\n\n" + message), U(APP_NAME), wxOK | wxICON_ERROR);
    return 1;
}

// A user database that this program must leave alone: the start stops with its name.
int FailUserDatabase(const StartOptions& options, const UserDatabaseError& error) {
    std::string message = std::string("ใช้ฐานข้อมูลของผู้ใช้ไม่ได้: ") + error.what();
    if (!options.showUserDatabaseFailure) return FailStart(message);
    ReportUncaught(message);
    options.showUserDatabaseFailure(message);
    return 1;
}
}  // namespace

void PothivanApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
    try {
        wxApp::CallEventHandler(handler, functor, event);
    } catch (...) {
        ReportCurrentException();
    }
}

void PothivanApp::ProcessPendingEvents() {
    try {
        wxApp::ProcessPendingEvents();
    } catch (...) {
        ReportCurrentException();
    }
}

bool PothivanApp::OnExceptionInMainLoop() {
    try {
        throw;
    } catch (...) {
        ReportCurrentException();
    }
    return true;  // go on
}

void PothivanApp::OnUnhandledException() {
    try {
        throw;
    } catch (...) {
        ReportCurrentException();
    }
}

int RunPothivan(int argc, char** argv, const StartOptions& options) {
#ifdef __WXOSX__
    EnsureLightAppearance(argc, argv);
#endif
    wxApp::SetInstance(new PothivanApp());
    if (!wxEntryStart(argc, argv)) {
        std::cerr << "cannot start the window system (is a display available?)" << std::endl;
        return 1;
    }
    struct Cleanup {
        ~Cleanup() { wxEntryCleanup(); }
    } cleanup;
    wxTheApp->SetAppName(APP_NAME);
    wxTheApp->SetVendorName(APP_AUTHOR);

    // The catalogue: build features and paths first, so a failing table can be logged.
    CatalogueOptions catalogueOptions;
    catalogueOptions.loadTables = false;
    auto catalogue = Catalogue::Load(catalogueOptions);
    std::error_code ec;
    fs::create_directories(catalogue->DATA_PATH, ec);
    fs::create_directories(catalogue->LOG_PATH, ec);
    SetErrorLogPath(catalogue->ERROR_LOG_PATH);
    SetUpMessageCatalogue(catalogue->RESOURCES_DIR);
    try {
        catalogue->tables = ResourceTables::Load(catalogue->RESOURCES_DIR);
    } catch (const ResourceError& e) {
        return FailStart(std::string("ตารางข้อมูลของโปรแกรมหายไปหรือเสียหาย: ") + e.what());
    }
    if (options.adjustCatalogue) options.adjustCatalogue(*catalogue);
    SetCatalogue(std::move(catalogue));
    const Catalogue& cat = Cat();

    // Older layouts of the user's databases are upgraded before the object mapper sees them; a
    // database of a newer or unknown layout stops the start and is left untouched.
    try {
        UpdateDatabases();
    } catch (const UserDatabaseError& e) {
        return FailUserDatabase(options, e);
    } catch (const std::exception& e) {
        ReportUncaught(std::string("user databases not upgraded: ") + e.what());
    }

    // The object mapper's tables: data.sqlite is created with them when missing. A data.sqlite
    // that cannot serve (no database, a layout of another version) does not stop the start: it is
    // named in a message, left as it is, and the search history is not kept during this run.
    std::string historyProblem;
    try {
        db::CreateMissingTables(cat.DATA_DB, {pv::search::HistoryEntity()});
        if (auto problem = pv::search::HistoryLayoutProblem(cat.DATA_DB.string()))
            historyProblem = *problem;
        else
            db::CreateMissingTables(cat.DATA_DB, {pv::compare::SearchAndCompareHistoryEntity(),
                                                  pv::compare::SearchAndCompareHistoryReadItemEntity()});
        db::CreateMissingTables(cat.NOTE_DB, {pv::notes::NoteEntity()});
    } catch (const std::exception& e) {
        historyProblem = e.what();
    }
    if (!historyProblem.empty()) {
        historyProblem = "ใช้ประวัติการค้นหาในไฟล์ " + cat.DATA_DB.string() + " ไม่ได้: " + historyProblem +
                         "\nโปรแกรมจะไม่แก้ไขไฟล์นี้ และจะไม่บันทึกประวัติการค้นหาในครั้งนี้";
        ReportUncaught(historyProblem);
    }

    // Data of older installations, once per data directory.
    try {
        MoveOldUserData();
    } catch (const UserDatabaseError& e) {
        return FailUserDatabase(options, e);
    } catch (const std::exception& e) {
        ReportUncaught(std::string("older user data not brought over: ") + e.what());
    }

    // Uncaught errors go to the error log from here on.
    InstallTerminateHandler();
    // The toolkit's messages and failed checks (layout errors among them) go to standard error:
    // seen, but no message box stops the user.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxSetAssertHandler(ReportToolkitAssert);

    // Workers hand their results to the UI thread through the event queue.
    SetUiPoster([](std::function<void()> call) { PostToUi(std::move(call)); });
    wxInitAllImageHandlers();
    RegisterMemoryImages(cat.RESOURCES_DIR);
    RegisterPrivateFonts(cat.FONTS_DIR);

    if (options.beforeWindow) options.beforeWindow();
    ParentFrameServices services = DefaultServices();
    if (options.adjustServices) options.adjustServices(services);
    auto* frame = new ParentFrame(std::move(services));
    frame->Show();
    // The user can type keywords at once: the search box has the keyboard focus once the window
    // is shown and its first layout done.
    frame->CallAfter([frame] {
        if (auto* search = frame->Presenter()) search->SetFocus();
    });
    // The edition and the reading tabs of the last run, once the window is on screen.
    if (options.restoreSession)
        frame->CallAfter([frame] { frame->RestoreSession(LoadSession(SessionFile(Cat().CONFIG_PATH))); });
    if (options.automaticPatchCheck) frame->StartAutomaticPatchCheck();
    if (!historyProblem.empty()) {
        if (options.warn)
            options.warn(historyProblem);
        else
            frame->CallAfter([frame, historyProblem] {
                wxMessageBox(U(historyProblem), U(APP_NAME), wxOK | wxICON_WARNING, frame);
            });
    }
    if (options.onShown) options.onShown(*frame);

    int code = wxTheApp->OnRun();
    // Update work that ends after the windows have gone hands nothing back: its posts are dropped
    // (the workers themselves are joined by their group).
    SetUiPoster([](std::function<void()>) {});
    return code;
}

}  // namespace pv::ui
