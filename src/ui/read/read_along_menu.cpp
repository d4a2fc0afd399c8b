#include "ui/read/read_along_menu.h"

#include <string>

#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"

namespace pv::ui::read {

namespace {
// A label with its key after a tab: the menu shows it at its right edge, in the platform's own
// form (⌘ on macOS). The window's own keys run the commands.
wxString WithKey(const char* label, const char* key) { return U(label + std::string("\t") + key); }
}  // namespace

std::unique_ptr<wxMenu> MakeReadAlongMenu(const Presenter& presenter) {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_READ_COMMENTARY, WithKey(COMMENTARY_MENU, "Ctrl+K"));
    menu->Append(ID_READ_SUB_COMMENTARY, WithKey(SUB_COMMENTARY_MENU, "Ctrl+Shift+K"));
    menu->Append(ID_READ_TRANSLATION, WithKey(TRANSLATION_MENU, "Ctrl+E"));
    menu->Enable(ID_READ_COMMENTARY, presenter.OffersCommentary(1));
    menu->Enable(ID_READ_SUB_COMMENTARY, presenter.OffersCommentary(2));
    return menu;
}

void RunReadAlongCommand(int id, Presenter& presenter) {
    if (id == ID_READ_COMMENTARY) presenter.OpenCommentary(1);
    if (id == ID_READ_SUB_COMMENTARY) presenter.OpenCommentary(2);
    if (id == ID_READ_TRANSLATION) presenter.OpenTranslation();
}

void ShowReadAlongMenu(wxButton* button, Presenter& presenter) {
    auto menu = MakeReadAlongMenu(presenter);
    Presenter* target = &presenter;
    menu->Bind(wxEVT_MENU, [target](wxCommandEvent& e) { RunReadAlongCommand(e.GetId(), *target); });
    button->PopupMenu(menu.get(), 0, button->GetSize().y);
}

}  // namespace pv::ui::read
