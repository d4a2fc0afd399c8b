#include "read/read_window.h"

#include <wx/msgdlg.h>

#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "errors/uncaught.h"
#include "read/interactor.h"
#include "read/presenter.h"
#include "read/view.h"
#include "run/parent_frame.h"
#include "utils/thai_text.h"

namespace pv::ui::read {

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

std::shared_ptr<ReadWindowRole> CreateReadWindow(ParentFrame& frame, const std::string& code) {
    std::unique_ptr<pv::read::Model> model;
    try {
        model = std::make_unique<pv::read::Model>(code);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string("ฐานข้อมูลยังจัดทำไม่เสร็จ\n\n") + e.what()), U(APP_NAME), wxOK | wxICON_ERROR, &frame);
        return nullptr;
    }
    auto* view = new View(&frame, U(ShortName(code)), code);
    auto presenter = std::make_shared<Presenter>(std::move(model), *view, code);
    presenter->SetDelegate(dynamic_cast<ReadDelegate*>(frame.Presenter()));
    view->SetDelegate(presenter.get());
    view->Start();
    Interactor::Install(*presenter, *view);
    return presenter;
}

}  // namespace pv::ui::read
