// Links of HTML windows drawn in the link colour without an underline: the toolkit underlines
// every link, and under Thai text that line runs through the vowels and digits written below the
// base line (เ, ๑), which then reads as struck through.
#pragma once

class wxHtmlWindow;

namespace pv::ui {

// From now on the window draws its links in the link colour only.
void DrawLinksWithoutUnderline(wxHtmlWindow* window);

}  // namespace pv::ui
