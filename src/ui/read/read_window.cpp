#include "ui/read/read_window.h"

#include <wx/msgdlg.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/utils/thai_text.h"
#include "ui/read/interactor.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/texts.h"

namespace pv::ui::read {

namespace {}  // namespace

std::shared_ptr<ReadWindowRole> CreateReadWindow(ParentFrame& frame, const std::string& code) {
    std::unique_ptr<pv::read::Model> model;
    try {
        model = std::make_unique<pv::read::Model>(code);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string("ฐานข้อมูลยังจัดทำไม่เสร็จ\n\n") + e.what()), U(APP_NAME), wxOK | wxICON_ERROR, &frame);
        return nullptr;
    }
    auto* view = new View(&frame, U(ShortName(code)), code, frame.UserPaths());
    auto presenter = std::make_shared<Presenter>(std::move(model), *view, code, frame.UserPaths());
    presenter->SetDelegate(dynamic_cast<ReadDelegate*>(frame.Presenter()));
    view->SetDelegate(presenter.get());
    view->Start();
    Interactor::Install(*presenter, *view);
    return presenter;
}

}  // namespace pv::ui::read
