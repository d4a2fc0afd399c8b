// The read panel of an edition: with a references line for the editions that quote the canon.
#pragma once

#include <optional>
#include <string>

#include <wx/font.h>

#include "core/userdata/user_data_paths.h"
#include "ui/read/panels.h"

namespace pv::ui::read {

class Presenter;

// The panel of `code` (none: the main panel, of the window's edition) at a compare index.
ReadPanel* MakeReadPanel(wxWindow* parent, const std::string& windowCode, const std::optional<std::string>& code,
                         int index, const wxFont& viewFont, Presenter* delegate, bool smallScreen,
                         const UserDataPaths& user);

}  // namespace pv::ui::read
