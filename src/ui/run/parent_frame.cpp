#include "ui/run/parent_frame.h"

#include "core/updates/check_failure.h"

#include <algorithm>
#include <iostream>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "ui/run/run_texts.h"
#include "ui/texts.h"
#include "ui/updates/dialogs.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/aui_base_frame.h"
#include "ui/widgets/tab_art.h"

namespace pv::ui {

namespace {
constexpr int AUTOMATIC_PATCH_CHECK_DELAY_MS = 3000;
// How long after start a change of the frame's outer size is taken for the decorations arriving.
constexpr int DECORATION_WAIT_MS = 3000;
}  // namespace

wxString ParentFrame::Title() {
    return wxString::Format("%s (%s)", U(Tr("AppName")), U(std::string("Pothivan v") + VERSION));
}

wxSize ParentFrame::DefaultSize(const wxSize& display) {
    return wxSize(std::min(1024, display.x), std::min(748, display.y));
}

ParentFrame::ParentFrame(ParentFrameServices services)
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, Title()), services_(std::move(services)) {
#ifdef __WXGTK__
    // The toolkit's deferred first show (waiting for the window manager's frame extents) lays the
    // frame out at 2x1 pixels first: its menu bar and boxes then get negative sizes, which GTK
    // reports as criticals under any window manager. Show the frame at once instead; the frame then
    // grows by the decorations when they become known, so its outer size is set again then.
    m_deferShow = false;
    outerSizeUntil_ = wxGetLocalTimeMillis() + DECORATION_WAIT_MS;
    Bind(wxEVT_SIZE, &ParentFrame::KeepOuterSizeOnceDecorated, this);
#endif
    auto stored = LoadWindowPosition(services_.user.searchRect);
    if (stored)
        SetSize(*stored);
    else
        SetSize(DefaultSize(PrimaryDisplaySize()));

    wxIcon icon;
    if (icon.LoadFile(U((Cat().resourcesDir / ICON_IMAGE).string()), wxBITMAP_TYPE_ICO)) SetIcon(icon);
    Bind(wxEVT_CLOSE_WINDOW, &ParentFrame::OnClose, this);

    GetNotebook()->SetArtProvider(new TabArt());
    CreateStatusBarAndGauge();
    CreateToolsMenu();

    presenter_ = services_.makeSearchWindow(*this);
    if (auto* view = presenter_ ? presenter_->CommandsView() : nullptr) {
        commands_ = std::make_unique<commands::Presenter>(*this, *view);
        commands_->CheckNewUpdate();
    }
    // Each tab's own status texts come back when it is chosen.
    GetNotebook()->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& event) {
        event.Skip();
        if (event.GetSelection() < 0 || std::size_t(event.GetSelection()) >= GetNotebook()->GetPageCount()) return;
        if (auto* tab = dynamic_cast<AuiBaseFrame*>(GetNotebook()->GetPage(std::size_t(event.GetSelection()))))
            tab->RestoreStatus();
    });
    // The search tab stays for the whole run: its tab has no close box.
    if (GetNotebook()->GetPageCount() > 0) GetNotebook()->GetPage(0)->SetName(PERMANENT_TAB_NAME);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!HandleTabKey(event)) event.Skip();
    });

    if (!stored) Centre(wxBOTH);
    outerSize_ = GetSize();
}

void ParentFrame::KeepOuterSizeOnceDecorated(wxSizeEvent& event) {
    event.Skip();
    if (wxGetLocalTimeMillis() > outerSizeUntil_) {
        Unbind(wxEVT_SIZE, &ParentFrame::KeepOuterSizeOnceDecorated, this);
        return;
    }
    if (!IsShown() || IsMaximized() || outerSize_ == wxSize() || GetSize() == outerSize_) return;
    // Once: the decorations are known now, so the outer size can be had exactly.
    outerSizeUntil_ = 0;
    CallAfter(jobs_.Guard([this] {
        if (!IsMaximized()) SetSize(outerSize_);
    }));
}

ParentFrame::~ParentFrame() {
    jobs_.End();
    updateJobs_.End();
    for (; busyChecks_ > 0; --busyChecks_)
        if (wxIsBusy()) wxEndBusyCursor();
    // Child frames must go while the notebook is whole: the base class's own teardown destroys
    // the notebook first and a child frame then touches it.
    if (auto* notebook = GetNotebook())
        while (notebook->GetPageCount() > 0) delete notebook->GetPage(0);
}

void ParentFrame::CreateStatusBarAndGauge() {
    statusBar_ = CreateStatusBar(4);
    const int widths[4] = {-1, 170, 170, 100};
    statusBar_->SetStatusWidths(4, widths);
    gauge_ = new wxGauge(statusBar_, wxID_ANY, 100, wxDefaultPosition, wxSize(100, -1));
    PlaceGauge();
    // The bar lays out its fields after the size event; move the gauge once it has.
    statusBar_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter(jobs_.Guard([this] { PlaceGauge(); }));
    });
}

void ParentFrame::PlaceGauge() {
    wxRect field;
    // Before the bar has its real size its fields can have negative heights, which GTK refuses.
    if (statusBar_->GetFieldRect(3, field) && field.width > 0 && field.height > 0) gauge_->SetSize(field);
}

void ParentFrame::CreateToolsMenu() {
    auto* menuBar = new wxMenuBar();
    auto* tools = new wxMenu();
    tools->Append(ID_ACCOUNT, U(ACCOUNT_TITLE));
    tools->AppendSeparator();
    tools->Append(ID_CHECK_UPDATES, U(CHECK_UPDATES_MENU));
    menuBar->Append(tools, U(TOOLS_LABEL));
    SetWindowMenu(nullptr);  // the Tools menu is the only one
    SetMenuBar(menuBar);
    Bind(wxEVT_MENU, &ParentFrame::OnAccount, this, ID_ACCOUNT);
    Bind(wxEVT_MENU, &ParentFrame::OnCheckUpdates, this, ID_CHECK_UPDATES);
}

bool ParentFrame::ProcessEvent(wxEvent& event) {
    // Menu commands belong to the main frame, not to the active tab.
    if (event.GetEventType() == wxEVT_MENU) return wxFrame::ProcessEvent(event);
    return wxAuiMDIParentFrame::ProcessEvent(event);
}

bool ParentFrame::HandleTabKey(const wxKeyEvent& event) {
    int key = event.GetKeyCode();
    int modifiers = event.GetModifiers();
    bool control = (modifiers & ~wxMOD_SHIFT) == wxMOD_CONTROL;
    if (!control) return false;
    bool shift = (modifiers & wxMOD_SHIFT) != 0;
    if (key == WXK_TAB || key == WXK_NUMPAD_TAB) {
        ChooseTab(shift ? -1 : +1);
        return true;
    }
    if ((key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN) && !shift) {
        ChooseTab(+1);
        return true;
    }
    if ((key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP) && !shift) {
        ChooseTab(-1);
        return true;
    }
    if ((key == 'W' || key == 'w') && !shift) {
        // The search tab stays for the whole run; a reading tab closes.
        auto* child = GetActiveChild();
        if (child && GetNotebook() && GetNotebook()->GetPageIndex(child) > 0) {
            child->Close();
            // The focus goes into the tab chosen in its place.
            CallAfter(jobs_.Guard([this] { ChooseTab(0); }));
        }
        return true;
    }
    return false;
}

void ParentFrame::ChooseTab(int step) {
    auto* notebook = GetNotebook();
    if (!notebook || notebook->GetPageCount() == 0) return;
    int count = int(notebook->GetPageCount());
    int current = notebook->GetSelection();
    int next = ((current < 0 ? 0 : current) + step) % count;
    if (next < 0) next += count;
    notebook->SetSelection(std::size_t(next));
    if (auto* frame = dynamic_cast<AuiBaseFrame*>(notebook->GetPage(std::size_t(next)))) frame->FocusDefault();
}

Session ParentFrame::CurrentSession() const {
    Session session;
    if (presenter_) session.edition = presenter_->EditionCode();
    // The reading windows in the order of their tabs.
    std::vector<std::pair<int, std::shared_ptr<ReadWindowRole>>> tabs;
    for (const auto& window : registry_.All())
        if (window && window->TabPosition() >= 0) tabs.emplace_back(window->TabPosition(), window);
    std::sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, window] : tabs) {
        auto [volume, page] = window->MainPlace();
        if (volume > 0) session.tabs.push_back({window->EditionCode(), volume, page});
    }
    return session;
}

void ParentFrame::RestoreSession(const Session& session) {
    if (presenter_ && !session.edition.empty()) presenter_->ChooseEdition(session.edition);
    for (const auto& tab : session.tabs)
        Read({.code = tab.code, .volume = tab.volume, .page = tab.page, .newWindow = true});
    // The search tab stays the chosen one after the restored tabs: the user can type at once. With
    // nothing restored the choice is left alone: a tab the user opened meanwhile stays in front.
    if (session.tabs.empty()) return;
    if (GetNotebook() && GetNotebook()->GetPageCount() > 0) GetNotebook()->SetSelection(0);
    if (presenter_) presenter_->SetFocus();
}

void ParentFrame::ShowNotAvailable(const wxString& what) { SetStatusText(what + U(NOT_AVAILABLE_SUFFIX), 0); }

void ParentFrame::OnAccount(wxCommandEvent&) {
    if (presenter_) presenter_->OpenAccount();
}

void ParentFrame::OnCheckUpdates(wxCommandEvent&) {
    if (!services_.checkPatches) {
        ShowNotAvailable(U(CHECK_UPDATES_MENU));
        return;
    }
    SetStatusText(U(CHECKING_UPDATES), 0);
    wxBeginBusyCursor();
    ++busyChecks_;
    services_.checkPatches(updateJobs_, [this](const PatchCheckResult& result) {
        --busyChecks_;
        if (wxIsBusy()) wxEndBusyCursor();
        ShowPatchCheck(result);
    });
}

void ParentFrame::ShowPatchCheck(const PatchCheckResult& result) {
    SetStatusText(wxEmptyString, 0);
    if (!result.problem.empty() || result.pending.empty()) {
        // A check that could not be made is not news that all is current.
        const bool failed = !result.problem.empty();
        if (failed) LogNote("The database update check failed: " + result.problem);
        wxString message = failed ? U(std::string(UPDATE_CHECK_FAILED) + CAUSE_PREFIX +
                                      pv::updates::ThaiCheckFailure(result.problem) + "\n" + pv::updates::DETAIL_IN_LOG)
                                  : U(ALL_UP_TO_DATE);
        wxString title = U(updates::MSGBOX_TITLE);
        // The box belongs to the main window: the check ends before any dialog opens.
        if (services_.showMessage)
            services_.showMessage(this, message, title);
        else
            wxMessageBox(message, title, wxOK | (failed ? wxICON_WARNING : wxICON_INFORMATION), this);
    } else if (services_.showUpdates) {
        services_.showUpdates(this, result.pending);
    }
}

void ParentFrame::StartAutomaticPatchCheck() {
    if (!services_.checkPatches) return;
    patchTimer_ = std::make_unique<wxTimer>();
    patchTimer_->Bind(wxEVT_TIMER, jobs_.Guard([this](wxTimerEvent&) {
        // The automatic check never bothers the user about the network.
        services_.checkPatches(updateJobs_, [this](const PatchCheckResult& result) {
            if (result.pending.empty() || !services_.showUpdates) return;
            services_.showUpdates(this, result.pending);
        });
    }));
    patchTimer_->StartOnce(AUTOMATIC_PATCH_CHECK_DELAY_MS);
}

std::shared_ptr<ReadWindowRole> ParentFrame::Read(const read::ReadRequest& request, bool* shown) {
    const std::string& code = request.code;
    if (shown) *shown = false;
    if (presenter_) presenter_->SetFocus();
    auto window = registry_.First(code);
    if (!window || request.newWindow) {
        if (!services_.makeReadWindow) {
            ShowNotAvailable(U(READ_WINDOW_NAME));
            return nullptr;
        }
        window = services_.makeReadWindow(*this, code);
        if (!window) return nullptr;
        registry_.Add(code, window);
    } else {
        window->BringToFront();
    }
    std::optional<std::string> highlight;
    if (request.highlight) highlight = request.keywords ? request.keywords : presenter_->CurrentKeywords();
    window->SetKeywords(highlight);
    // The book list is shown when asked for, and otherwise left as it is.
    bool opened = window->OpenBook(request.volume, request.page,
                                   {.section = request.section,
                                    .selectInBookList = true,
                                    .showBookList = request.showBookList ? std::optional<bool>(true) : std::nullopt});
    if (shown) *shown = opened;
    return window;
}

std::shared_ptr<ReadWindowRole> ParentFrame::ReadAndCompare(const read::ReadRequest& request,
                                                            const read::ComparePage& compare) {
    auto window = Read(request);
    if (!window) return nullptr;
    int index = window->AddReadPanel(compare.code);
    window->OpenAnotherBook(compare.code, index, compare.volume, compare.page, {.keywords = compare.keywords});
    return window;
}

void ParentFrame::OnReadWindowClose(const std::string& code, const ReadWindowRole* presenter) {
    // The presenter is inside its own close call: it goes after the current event.
    auto keep = registry_.Find(code, presenter);
    registry_.Remove(code, presenter);
    if (keep) CallAfter([keep] {});
}

void ParentFrame::OnClose(wxCloseEvent&) {
    auto guarded = [](const char* step, const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            std::cerr << "error while closing (" << step << "): " << DescribeException(std::current_exception())
                      << std::endl;
        }
    };
    guarded("allow close", [&] {
        if (presenter_) presenter_->AllowClose();
    });
    guarded("window position", [&] { SaveWindowPosition(this, services_.user.searchRect); });
    guarded("latest searches", [&] {
        if (presenter_) presenter_->SaveSearches();
    });
    guarded("open tabs", [&] { SaveSession(SessionFile(services_.user.configDir), CurrentSession()); });
    guarded("search history", [&] {
        for (const auto& code : registry_.Codes())
            if (presenter_) presenter_->SaveHistory(code);
    });
    guarded("child windows", [&] {
        std::vector<wxWindow*> children;
        if (auto* notebook = GetNotebook())
            for (std::size_t i = 0; i < notebook->GetPageCount(); ++i) children.push_back(notebook->GetPage(i));
        for (wxWindow* child : children) {
            try {
                child->Close(true);
            } catch (...) {
                std::cerr << "error while closing a window: " << DescribeException(std::current_exception())
                          << std::endl;
            }
        }
    });
    jobs_.End();
    updateJobs_.End();
    Destroy();
}

}  // namespace pv::ui
