#include "read/edition_panel.h"

#include <set>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "catalogue/constants.h"

namespace pv::ui::read {

ReadPanel* MakeReadPanel(wxWindow* parent, const std::string& windowCode, const std::optional<std::string>& code,
                         int index, const wxFont& viewFont, Presenter* delegate, bool smallScreen) {
    static const std::set<std::string> WITH_REFERENCES = {THAI_FIVE_BOOKS_CODE, THAI_POCKET_BOOK_CODE};
    const std::string& edition = code ? *code : windowCode;
    if (WITH_REFERENCES.count(edition))
        return new ReadWithReferencesPanel(parent, code, index, viewFont, delegate, smallScreen);
    return new ReadPanel(parent, code, index, LoadReadingFont(Cat().READ_FONT, edition), delegate, smallScreen);
}

}  // namespace pv::ui::read
