/*
 * Chooses the panel class from the edition's catalogue row.
 */
#include "ui/read/edition_panel.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "ui/read/view_components.h"
#include "ui/widgets/appearance.h"

namespace pv::ui::read {

ReadPanel* MakeReadPanel(wxWindow* parent, const std::string& windowCode, const std::optional<std::string>& code,
                         int index, const wxFont& viewFont, Presenter* delegate, bool smallScreen,
                         const UserDataPaths& user) {
    const std::string& edition = code ? *code : windowCode;
    if (RowOf(edition).withReferences)
        return new ReadWithReferencesPanel(parent, code, index, viewFont, delegate, smallScreen, user);
    // Here the font comes from user.readFont and the edition code, with viewFont unused; the
    // references panel gets viewFont as it was passed in.
    return new ReadPanel(parent, code, index, LoadReadingFont(user.readFont, edition), delegate, smallScreen, user);
}

}  // namespace pv::ui::read
