// A click that opens another window (a search result opening its reading tab) is often the first
// of a double click: the second press would land on whatever the new window shows under the
// pointer (the book list, opening another volume). For the double-click interval after such a
// click, mouse presses anywhere are taken and go no further.
#pragma once

namespace pv::ui {

// Swallows the left-button presses, releases and double clicks made within the double-click
// interval after the click of `clickTime` (the click event's time stamp, in the windowing
// system's milliseconds): when the click was made counts, not when it is handled, which may be
// later on a busy machine. Call it on the UI thread, from the click's handler.
void SwallowTheSecondClick(long clickTime);

// Lets the next press through whenever it comes: the run of the window that armed the guard is
// over (a test that starts the application again in the same process).
void ForgetTheFirstClick();

}  // namespace pv::ui
