// The reading window's "read along" button: the commentary, the sub-commentary and the
// translation of the page behind one button, so that the tool bar keeps its last boxes (the
// dictionaries, the theme chooser) on a small screen.
#pragma once

#include <memory>

#include <wx/button.h>
#include <wx/menu.h>

namespace pv::ui::read {

class Presenter;

// The menu's commands (its entries' ids).
inline constexpr int ID_READ_COMMENTARY = 2200;
inline constexpr int ID_READ_SUB_COMMENTARY = 2201;
inline constexpr int ID_READ_TRANSLATION = 2202;

// The menu as it is offered now: the commentaries the edition has, and the translation (always
// offered: where there is none, choosing it says so in the status bar).
std::unique_ptr<wxMenu> MakeReadAlongMenu(const Presenter& presenter);

// Runs a command of the menu.
void RunReadAlongCommand(int id, Presenter& presenter);

// Pops the menu up just below the button; a choice runs at once.
void ShowReadAlongMenu(wxButton* button, Presenter& presenter);

}  // namespace pv::ui::read
