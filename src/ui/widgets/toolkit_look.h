// The toolkit's own parts in the program's dark theme: menus, drop-down lists, dialogs, buttons,
// the tab strip and the status bar are drawn by the desktop's toolkit, light on a light desktop
// whatever the pages show. With a dark theme chosen the program asks the toolkit for its dark
// look (GTK's "prefer dark" setting, for this program only); with the light themes it gives the
// desktop's own choice back.
#pragma once

namespace pv::ui {

// Whether the desktop asks for dark windows, as it did before this program changed anything (the
// toolkit's answer, read once, on the first call: later the program's own choice would show).
bool DesktopPrefersDark();

// The toolkit's parts dark, or as the desktop has them; whether that changed anything. Does
// nothing where the toolkit has no such setting (or its theme no dark look).
bool UseDarkToolkit(bool dark);

}  // namespace pv::ui
