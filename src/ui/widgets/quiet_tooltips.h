// Tool tips stay quiet behind a window just opened. The toolkit shows a control's tool tip again
// when the pointer moves a little over it, even when the click on it has opened a dialog or a
// window: the tip then lies over the new window and hides what the reader came to see.
#pragma once

namespace pv::ui {

// From now on, for the whole run: while a modal dialog is up, the other windows show no tool tips;
// and when a window opens, the control under the pointer in another window shows none until the
// pointer has left it. Call once, on the UI thread, before the first window.
void QuietToolTipsBehindNewWindows();

}  // namespace pv::ui
