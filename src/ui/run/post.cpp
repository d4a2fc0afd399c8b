/*
 * Queues the call on the wxWidgets event loop; without an application object it is dropped.
 */
#include "ui/run/post.h"

#include <wx/app.h>

#include "core/errors/uncaught.h"

namespace pv::ui {

void PostToUi(std::function<void()> call) {
    if (!wxTheApp) return;
    wxTheApp->CallAfter([call = std::move(call)] { RunGuarded(call); });
}

}  // namespace pv::ui
