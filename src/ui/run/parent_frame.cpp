#include "run/parent_frame.h"

#include <iostream>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "errors/uncaught.h"
#include "updates/dialogs.h"
#include "widgets/tab_art.h"

namespace pv::ui {

namespace {
constexpr int AUTOMATIC_PATCH_CHECK_DELAY_MS = 3000;

wxString U(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

wxString ParentFrame::Title() {
    return wxString::Format("%s (%s)", U(Tr("AppName")), U(std::string("Pothivan v") + VERSION));
}

wxSize ParentFrame::DefaultSize(const wxSize& display) {
    return wxSize(std::min(1024, display.x), std::min(748, display.y));
}

ParentFrame::ParentFrame(ParentFrameServices services)
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, Title()), services_(std::move(services)) {
    auto stored = LoadSearchWindowPosition();
    if (stored)
        SetSize(*stored);
    else
        SetSize(DefaultSize(PrimaryDisplaySize()));

    wxIcon icon;
    if (icon.LoadFile(U((Cat().RESOURCES_DIR / ICON_IMAGE).string()), wxBITMAP_TYPE_ICO)) SetIcon(icon);
    Bind(wxEVT_CLOSE_WINDOW, &ParentFrame::OnClose, this);

    GetNotebook()->SetArtProvider(new TabArt());
    CreateStatusBarAndGauge();
    CreateToolsMenu();

    presenter_ = services_.makeSearchWindow(*this);

    if (!stored) Centre(wxBOTH);
}

ParentFrame::~ParentFrame() {
    *alive_ = false;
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
        std::weak_ptr<bool> alive = alive_;
        CallAfter([this, alive] {
            if (auto a = alive.lock(); a && *a) PlaceGauge();
        });
    });
}

void ParentFrame::PlaceGauge() {
    wxRect field;
    if (statusBar_->GetFieldRect(3, field)) gauge_->SetSize(field);
}

void ParentFrame::CreateToolsMenu() {
    auto* menuBar = new wxMenuBar();
    auto* tools = new wxMenu();
    tools->Append(ID_ACCOUNT, U("บัญชีผู้ใช้"));
    tools->AppendSeparator();
    tools->Append(ID_CHECK_UPDATES, U("ตรวจสอบอัปเดตฐานข้อมูล"));
    menuBar->Append(tools, U("เครื่องมือ"));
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

void ParentFrame::ShowNotAvailable(const wxString& what) { SetStatusText(what + U(": ยังไม่พร้อมใช้งานในรุ่นนี้"), 0); }

void ParentFrame::OnAccount(wxCommandEvent&) {
    if (presenter_) presenter_->OpenAccount();
}

void ParentFrame::OnCheckUpdates(wxCommandEvent&) {
    if (!services_.checkPatches) {
        ShowNotAvailable(U("ตรวจสอบอัปเดตฐานข้อมูล"));
        return;
    }
    SetStatusText(U("กำลังตรวจสอบการอัปเดต..."), 0);
    wxBeginBusyCursor();
    std::weak_ptr<bool> alive = alive_;
    services_.checkPatches([this, alive](PendingPatches patches) {
        if (wxIsBusy()) wxEndBusyCursor();
        auto a = alive.lock();
        if (!a || !*a) return;
        SetStatusText(wxEmptyString, 0);
        if (patches.empty()) {
            // The box belongs to the main window: the check ends before any dialog opens.
            wxString message = U("ฐานข้อมูลทั้งหมดเป็นเวอร์ชันล่าสุดแล้ว");
            wxString title = U(updates::MSGBOX_TITLE);
            if (services_.showMessage)
                services_.showMessage(this, message, title);
            else
                wxMessageBox(message, title, wxOK | wxICON_INFORMATION, this);
        } else if (services_.showUpdates) {
            services_.showUpdates(this, patches);
        }
    });
}

void ParentFrame::StartAutomaticPatchCheck() {
    if (!services_.checkPatches) return;
    std::weak_ptr<bool> alive = alive_;
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [this, alive, timer](wxTimerEvent&) {
        timer->Stop();
        // The timer is deleted after its handler returns, by the application: the frame may be
        // gone by the time the timer fires (its `this` must not be used before `alive` is checked).
        wxTheApp->CallAfter([timer] { delete timer; });
        auto a = alive.lock();
        if (!a || !*a) return;
        services_.checkPatches([this, alive](PendingPatches patches) {
            auto a = alive.lock();
            if (!a || !*a || patches.empty() || !services_.showUpdates) return;
            services_.showUpdates(this, patches);
        });
    });
    timer->StartOnce(AUTOMATIC_PATCH_CHECK_DELAY_MS);
}

std::shared_ptr<ReadWindowRole> ParentFrame::Read(const std::string& code, int volume, int page, int section,
                                                  bool shouldHighlight, bool showBookList, bool shouldOpenNewWindow,
                                                  const std::optional<std::string>& keywords, bool* shown) {
    if (shown) *shown = false;
    if (presenter_) presenter_->SetFocus();
    auto window = registry_.First(code);
    if (!window || shouldOpenNewWindow) {
        if (!services_.makeReadWindow) {
            ShowNotAvailable(U("หน้าต่างอ่าน"));
            return nullptr;
        }
        window = services_.makeReadWindow(*this, code);
        if (!window) return nullptr;
        registry_.Add(code, window);
    } else {
        window->BringToFront();
    }
    std::optional<std::string> highlight;
    if (shouldHighlight) highlight = keywords ? keywords : presenter_->CurrentKeywords();
    window->SetKeywords(highlight);
    bool opened = window->OpenBook(volume, page, section, true, showBookList);
    if (shown) *shown = opened;
    return window;
}

std::shared_ptr<ReadWindowRole> ParentFrame::ReadAndCompare(const std::string& code, int volume, int page, int section,
                                                            bool shouldHighlight, bool showBookList,
                                                            bool shouldOpenNewWindow,
                                                            const std::optional<std::string>& keywords,
                                                            const std::string& code2, int volume2, int page2,
                                                            const std::optional<std::string>& keywords2) {
    auto window = Read(code, volume, page, section, shouldHighlight, showBookList, shouldOpenNewWindow, keywords);
    if (!window) return nullptr;
    int index = window->AddReadPanel(code2);
    window->OpenAnotherBook(code2, index, volume2, page2, keywords2);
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
    guarded("window position", [&] { SaveSearchWindowPosition(this); });
    guarded("latest searches", [&] {
        if (presenter_) presenter_->SaveSearches();
    });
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
    *alive_ = false;
    Destroy();
}

}  // namespace pv::ui
