// Builds a reading window of an edition in the main window: model, view, presenter and
// interactor, with the search window's presenter as its delegate. A database that cannot be
// opened gives a message and no window.
#pragma once

#include <memory>
#include <string>

#include "ui/widgets/window_roles.h"

namespace pv::ui::read {
std::shared_ptr<ReadWindowRole> CreateReadWindow(const ReadWindowPlace& place, const std::string& code);
}  // namespace pv::ui::read
