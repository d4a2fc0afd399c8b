// Builds a reading window of an edition in the main window: model, view, presenter and
// interactor, with the search window's presenter as its delegate. A database that cannot be
// opened gives a message and no window.
#pragma once

#include <memory>
#include <string>

namespace pv::ui {
class ParentFrame;
class ReadWindowRole;
namespace read {
std::shared_ptr<ReadWindowRole> CreateReadWindow(ParentFrame& frame, const std::string& code);
}
}  // namespace pv::ui
