/*
 * Puts one reading window together in a fixed order: the model first, so that a failure there ends
 * the call before anything is on screen, then the view, then the presenter, which takes over the
 * model and refers to the view.
 */
#include "ui/read/read_window.h"
#include "core/catalogue/editions.h"

#include <wx/msgdlg.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/utils/thai_text.h"
#include "ui/read/interactor.h"
#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui/read/view.h"
#include "ui/texts.h"

namespace pv::ui::read {

namespace {}  // namespace

std::shared_ptr<ReadWindowRole> CreateReadWindow(const ReadWindowPlace& place, const std::string& code) {
    std::unique_ptr<pv::read::Model> model;
    try {
        model = std::make_unique<pv::read::Model>(code);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string(NOT_READY_DETAIL) + e.what()), U(APP_NAME), wxOK | wxICON_ERROR, &place.frame);
        return nullptr;
    }
    auto* view = new View(&place.frame, U(ShortNameOf(code)), code, place.user);
    auto presenter = std::make_shared<Presenter>(std::move(model), *view, code, place.user);
    presenter->SetDelegate(place.delegate);
    presenter->OnClosed(place.closed);
    // Start dereferences the view's delegate to build the book list and hands it to the panels, so
    // it has to be set first.
    view->SetDelegate(presenter.get());
    view->Start();
    Interactor::Install(*presenter, *view);
    return presenter;
}

}  // namespace pv::ui::read
