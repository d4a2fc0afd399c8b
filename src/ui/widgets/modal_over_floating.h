// A dialog that waits for an answer comes over every window. The windows that float over the
// others (the dictionaries, search and compare) would otherwise cover a dialog opened from the
// main window, which then takes no input while the reader cannot see what it asks.
#pragma once

namespace pv::ui {

// From now on, for the whole run: while a modal dialog is up, the floating windows stop
// floating, and float again once it is closed. Call once, on the UI thread, before the first
// window.
void KeepModalDialogsOverFloatingWindows();

}  // namespace pv::ui
