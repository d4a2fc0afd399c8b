#include "search/presenter.h"

#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "run/parent_frame.h"
#include "utils/appearance_store.h"

namespace pv::ui::search {

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
}

Presenter::Presenter(ParentFrame& frame, View* view) : frame_(frame), view_(view) {
    view_->ShowPage(wxString::Format(
        "<html><body bgcolor=\"%s\"><div align=\"center\"><h2>%s</h2><p>%s %s</p></div>"
        "</body></html>",
        U(LoadThemeBackgroundHex(SEARCH)), U(Tr("AppName")), "Pothivan v", VERSION));
}

void Presenter::SetFocus() { view_->SetFocus(); }

std::optional<std::string> Presenter::CurrentKeywords() const { return std::nullopt; }

void Presenter::OpenAccount() { frame_.ShowNotAvailable(U("บัญชีผู้ใช้")); }

void Presenter::SaveSearches() {}

void Presenter::SaveHistory(const std::string&) {}

void Presenter::AllowClose() { view_->AllowClose(); }

std::unique_ptr<SearchWindowRole> CreateSearchWindow(ParentFrame& frame) {
    auto* view = new View(&frame);
    return std::make_unique<Presenter>(frame, view);
}

}  // namespace pv::ui::search
