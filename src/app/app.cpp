#include "app/app.h"

#include <atomic>
#include <iostream>

#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "app/app_texts.h"
#include "core/annotations/notes.h"
#include "core/backup/import_stage.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/compare/compare_history.h"
#include "core/db/object_mapper.h"
#include "core/db/user_database.h"
#include "core/errors/uncaught.h"
#include "core/search/history.h"
#include "core/threads/ui_post.h"
#include "core/threads/window_jobs.h"
#include "core/updates/background.h"
#include "core/updates/release.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/session_store.h"
#include "core/userdata/user_data_paths.h"
#include "core/userdata/user_databases.h"
#include "ui/read/read_window.h"
#include "ui/run/parent_frame.h"
#include "ui/run/post.h"
#include "ui/search/presenter.h"
#include "ui/texts.h"
#include "ui/updates/dialogs.h"
#include "ui/widgets/modal_over_floating.h"
#include "ui/widgets/quiet_tooltips.h"

#ifdef __WXOSX__
#include <unistd.h>
#endif
#ifdef __WXGTK__
#include <clocale>
#include <cstdlib>
#endif

namespace pv::ui {

namespace fs = std::filesystem;

namespace {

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
// Unpackaged runs restart themselves once with the light system appearance, unless the reader
// chose a theme that follows the desktop: a dark desktop then keeps its dark windows.
void EnsureLightAppearance(int argc, char** argv, const fs::path& configDir) {
    if (AnyThemeFollowsDesktop(configDir)) return;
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

// Escape that a dialog of ours left unhandled (one without a Cancel button, such as a manager with
// only its own buttons) reaches the application object last: the dialog closes as with its close
// box, ending with wxID_CANCEL. Escape meant for something else inside the dialog never gets here.
void CloseDialogOnEscape(wxKeyEvent& event) {
    // dynamic_cast, not wxDynamicCast: the latter casts statically first, which is undefined for
    // a window that is not a dialog (the main frame).
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto* dialog = window ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(window)) : nullptr;
    if (event.GetKeyCode() != WXK_ESCAPE || !dialog || !dialog->IsShown()) return event.Skip();
    dialog->Close();
}

#ifdef __WXGTK__
// The toolkit's own dialogs (files, colours, fonts) and stock buttons speak Thai where the system
// has the toolkit's Thai translations, whatever language the desktop runs in: a Thai message locale
// when the system has one, else a UTF-8 locale in which gettext follows LANGUAGE, with Thai first.
void UseThaiToolkitTranslations() {
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string current = messages ? messages : "C";
    if (current.rfind("th", 0) == 0) return;
    if (!std::setlocale(LC_MESSAGES, "th_TH.UTF-8") && (current == "C" || current == "POSIX"))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    const char* language = std::getenv("LANGUAGE");
    std::string preferred = "th";
    if (language && *language) preferred += std::string(":") + language;
    setenv("LANGUAGE", preferred.c_str(), 1);
}
#endif

ParentFrameServices DefaultServices(const UserDataPaths& user) {
    ParentFrameServices services;
    services.user = user;
    services.makeSearchWindow = [](ParentFrame& frame) { return search::CreateSearchWindow(frame, frame, frame); };
    services.makeReadWindow = [](ParentFrame& frame, const std::string& code) {
        return read::CreateReadWindow(frame.ReadPlace(), code);
    };
    services.checkPatches = [userDbDir = user.userDbDir](WindowJobs& jobs, std::function<void(PatchCheckResult)> done) {
        pv::updates::CheckWithReason(jobs, std::move(done), userDbDir);
    };
    services.showUpdates = [userDbDir = user.userDbDir](wxWindow* parent, const PendingPatches& pending) {
        updates::UpdatesDialog dialog(parent, pending, userDbDir);
        dialog.ShowModal();
    };
    const Catalogue& cat = Cat();
    std::vector<std::string> manifests = {cat.latestInfoUrl, cat.latestInfoFallbackUrl};
    services.fetchRelease = [manifests] { return pv::updates::FetchUpdateManifest(manifests); };
    return services;
}

void ReportToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message) {
    std::cerr << "toolkit check failed: " << S(file) << ":" << line << " in " << S(function) << ": " << S(condition)
              << (message.empty() ? "" : " (" + S(message) + ")") << std::endl;
}

// Why the resource tables could not be read at the start: a table missing or damaged (the run
// ends), or an error of another kind (logged; the run goes on).
struct TableFailure {
    enum class Kind { Damaged, Failed };
    Kind kind = Kind::Failed;
    std::string message;

    static TableFailure FromCurrentException() {
        try {
            throw;
        } catch (const ResourceError& e) {
            return {Kind::Damaged, e.what()};
        } catch (...) {
            return {Kind::Failed, JobFailure::FromCurrentException().message};
        }
    }
};

// A start that cannot go on: a message box and an entry in the error log.
int FailStart(const std::string& message) {
    ReportUncaught(message);
    wxMessageBox(U(CANNOT_START + message), U(APP_NAME), wxOK | wxICON_ERROR);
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
#ifdef __WXGTK__
    UseThaiToolkitTranslations();
#endif
    wxTheApp->Bind(wxEVT_CHAR_HOOK, CloseDialogOnEscape);

    // The user's folders and the catalogue's build features first, so a failing table can be logged.
    const UserDataPaths user = UserDataPaths::OfThisUser();
#ifdef __WXOSX__
    // Once the application's name is set: the user's folder is found through it.
    EnsureLightAppearance(argc, argv, user.configDir);
#endif
    CatalogueOptions catalogueOptions;
    catalogueOptions.loadTables = false;
    catalogueOptions.userConfigDir = user.configDir;
    catalogueOptions.correctedDbDir = user.userDbDir;
    auto catalogue = Catalogue::Load(catalogueOptions);
    std::error_code ec;
    fs::create_directories(user.root, ec);
    fs::create_directories(user.logDir, ec);
    SetErrorLogPath(user.errorLog);
    SetUpMessageCatalogue(catalogue->resourcesDir);
    // The resource tables are read when first used, and all of them on a worker once the window
    // is shown: the search box is there before they are.
    catalogue->tables = ResourceTables::OpenOnFirstUse(catalogue->resourcesDir);
    if (options.adjustCatalogue) options.adjustCatalogue(*catalogue);
    SetCatalogue(std::move(catalogue));
    const Catalogue& cat = Cat();

    // An import or export killed earlier is completed or undone before any database is opened.
    for (const auto& line : backup::RecoverTransfers(user.root)) LogNote(line);

    // Partial copies and downloads of a patch apply that was cut short (no apply runs yet).
    try {
        pv::updates::CleanPatchLeftovers(user.userDbDir);
    } catch (const std::exception& e) {
        ReportUncaught(std::string("patch leftovers not removed: ") + e.what());
    }

    // A user database that cannot be used (damaged, locked by another program past the busy
    // timeout, of a newer layout) does not stop the start: it is named in a message, left as it
    // is, and the feature it serves stays off during this run. The others are upgraded before the
    // object mapper sees them.
    db::ForgetUnusable();
    auto markFile = [&user](const fs::path& file, const std::string& reason) {
        db::UserFeature feature = file == user.noteDb  ? db::UserFeature::Notes
                                  : file == user.favDb ? db::UserFeature::Bookmarks
                                                       : db::UserFeature::History;
        db::MarkUnusable({file, feature, reason});
    };
    for (const auto& unusable :
         FindUnusableDatabases({user.historyDb, user.noteDb, user.favDb, user.bookmarksDir, CODES}))
        db::MarkUnusable(unusable);
    try {
        UpdateDatabases(user);
    } catch (const UserDatabaseError& e) {
        markFile(e.File(), e.what());
    } catch (const std::exception& e) {
        ReportUncaught(std::string("user databases not upgraded: ") + e.what());
    }

    // The object mapper's tables: data.sqlite and note.sqlite are created with them when missing.
    // A History table that cannot serve (a layout of another version) turns the history off too.
    if (!db::FindUnusable(user.historyDb)) {
        try {
            db::CreateMissingTables(user.historyDb, {pv::search::HistoryEntity()});
            if (auto problem = pv::search::HistoryLayoutProblem(user.historyDb.string()))
                markFile(user.historyDb, *problem);
            else
                db::CreateMissingTables(user.historyDb, {pv::compare::SearchAndCompareHistoryEntity(),
                                                         pv::compare::SearchAndCompareHistoryReadItemEntity()});
        } catch (const std::exception& e) {
            markFile(user.historyDb, e.what());
        }
    }
    if (!db::FindUnusable(user.noteDb)) {
        try {
            db::CreateMissingTables(user.noteDb, {pv::annotations::NoteEntity()});
        } catch (const std::exception& e) {
            markFile(user.noteDb, e.what());
        }
    }

    // Data of older installations, once per data directory.
    try {
        MoveOldUserData(user, cat.baseDir);
    } catch (const UserDatabaseError& e) {
        markFile(e.File(), e.what());
    } catch (const std::exception& e) {
        ReportUncaught(std::string("older user data not brought over: ") + e.what());
    }

    std::string databaseProblems;
    for (const auto& unusable : db::UnusableDatabases())
        databaseProblems += (databaseProblems.empty() ? "" : "\n\n") + db::DescribeUnusable(unusable);
    if (!databaseProblems.empty()) ReportUncaught(databaseProblems);

    // Uncaught errors go to the error log from here on.
    InstallTerminateHandler();
    // The toolkit's messages and failed checks (layout errors among them) go to standard error:
    // seen, but no message box stops the user.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxSetAssertHandler(ReportToolkitAssert);

    pv::updates::AllowUpdateWork();
    // Workers hand their results to the UI thread through the event queue.
    SetUiPoster([](std::function<void()> call) { PostToUi(std::move(call)); });
    wxInitAllImageHandlers();
    QuietToolTipsBehindNewWindows();
    KeepModalDialogsOverFloatingWindows();
    RegisterMemoryImages(cat.resourcesDir);
    RegisterPrivateFonts(cat.fontsDir);

    if (options.beforeWindow) options.beforeWindow();
    ParentFrameServices services = DefaultServices(user);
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
        frame->CallAfter([frame] { frame->RestoreSession(LoadSession(SessionFile(frame->UserPaths().configDir))); });
    if (options.automaticPatchCheck) frame->StartAutomaticPatchCheck();
    if (!databaseProblems.empty()) {
        if (options.warn)
            options.warn(databaseProblems);
        else
            frame->CallAfter([frame, databaseProblems] {
                wxMessageBox(U(databaseProblems), U(APP_NAME), wxOK | wxICON_WARNING, frame);
            });
    }
    // After the steps queued above, so that what it does is not undone by them (the session's
    // restore choosing the search tab, say).
    if (options.onShown) frame->CallAfter([frame, onShown = options.onShown] { onShown(*frame); });

    // A missing or damaged table ends the run as it would have before the window: with the
    // message, and exit code 1. The reading is a job of the start itself, joined (its WindowJobs
    // goes) before the catalogue can go.
    std::atomic<bool> tablesFailed{false};
    int code = 0;
    {
        WindowJobs startJobs;
        startJobs.Start<TableFailure>(
            [&tablesFailed, &cat](JobContext&) {
                try {
                    cat.tables.ReadAll();
                } catch (const ResourceError&) {
                    tablesFailed = true;  // also when the main loop ends before the message is shown
                    throw;
                }
            },
            [](const JobResult<JobDone, TableFailure>& result) {
                if (result.Ok()) return;
                const TableFailure& failure = result.Failure();
                if (failure.kind != TableFailure::Kind::Damaged) return ReportUncaught(failure.message);
                FailStart(TABLES_MISSING + failure.message);
                wxTheApp->ExitMainLoop();
            });
        code = wxTheApp->OnRun();
    }
    if (tablesFailed) code = 1;
    // Update work that ends after the windows have gone hands nothing back: its posts are dropped
    // (the workers themselves are joined by their group).
    SetUiPoster([](std::function<void()>) {});
    // A stalled download or a long script must not hold the program open: they end now, and the
    // databases they were patching stay as they were.
    pv::updates::StopUpdateWork();
    return code;
}

}  // namespace pv::ui
