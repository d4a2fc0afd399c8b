// What the presenters of one reading window share: its view, its panels' states, the user's
// files, the panel that last had the focus, and how a chosen page is opened. The window's
// presenter owns it; the notes, marks, bookmarks, page-export and dictionary presenters beside
// it work through it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/errors/uncaught.h"
#include "core/read/page_script.h"
#include "core/userdata/user_data_paths.h"
#include "ui/dialogs/chosen_page.h"
#include "ui/read/panel_states.h"
#include "ui/read/view_role.h"

namespace pv::ui::read {

class ReadContext {
public:
    ReadContext(ReadViewRole& view, PanelStates& panels, const UserDataPaths& user, std::string windowCode)
        : view(view), panels(panels), user(user), windowCode(std::move(windowCode)) {}

    ReadViewRole& view;
    PanelStates& panels;
    const UserDataPaths& user;
    const std::string windowCode;
    // The compare panel that last took the focus; none for the main panel.
    std::optional<PanelId> lastFocus;
    // Opens a page in a panel (the window's presenter sets it).
    std::function<void(const PanelId& panel, int volume, int page)> openPage;
    // Closes the window's dictionary windows, before a modal manager opens.
    std::function<void()> closeDicts;
    // Draws a panel's page styles again (formatting, hits, item marks) over its plain text, once
    // its marks have been taken off.
    std::function<void(const PanelId& panel)> restyle;

    PanelId Focused() const { return lastFocus.value_or(PanelId{}); }
    // The edition of a panel: its code, or the window's for the main panel.
    std::string EditionOf(const PanelId& panel) const { return panel.code ? *panel.code : windowCode; }
    // The stored position of a panel.
    std::optional<std::pair<int, int>> PositionOf(const PanelId& panel) const {
        const PanelState* state = panels.Find(panel);
        if (!state) return std::nullopt;
        return state->position;
    }
    // The script a panel shows its Pali page in when it is not the edition's own; none otherwise.
    std::optional<pv::read::Script> ShownScript(const PanelId& panel) const {
        const PanelState* state = panels.Find(panel);
        auto stored = pv::read::PaliScriptOf(EditionOf(panel));
        if (!state || !state->otherScript || !stored) return std::nullopt;
        return pv::read::OtherScript(*stored);
    }
    // The map of the stored text to the shown one of a panel; none while it shows the stored text.
    const ScriptMap* ShownMap(const PanelId& panel) const {
        const PanelState* state = panels.Find(panel);
        return state && state->shownMap ? &*state->shownMap : nullptr;
    }
    // The model of a panel on its edition; a compare panel not known yet gets its record.
    pv::read::Model& ModelOf(const PanelId& panel) {
        if (panel.IsMain()) return panels.Main().Model();
        return panels.Compare(*panel.code, panel.index).Model();
    }
    // A page chosen in a manager opens in the focused panel.
    void OpenChosen(const std::optional<dialogs::ChosenPage>& chosen) {
        if (chosen && openPage) openPage(Focused(), chosen->volume, chosen->page);
    }

    // Runs a step that reads the databases; a failure is logged and shown, never thrown on.
    template <typename F>
    auto Guarded(F&& step) const -> decltype(step()) {
        try {
            return step();
        } catch (const std::exception& e) {
            ReportCurrentException();
            view.ShowError(e.what());
        } catch (...) {
            ReportCurrentException();
        }
        if constexpr (!std::is_void_v<decltype(step())>) return {};
    }
};

}  // namespace pv::ui::read
