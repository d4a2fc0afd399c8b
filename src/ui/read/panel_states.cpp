/*
 * Keeps a window's panel records in one list. The constructor puts the main panel first and Remove
 * refuses to take it out, so Main() can rely on the first entry; compare panels are appended
 * behind it. The records are held by pointer, so a reference to one stays valid while others come
 * and go.
 */
#include "ui/read/panel_states.h"

#include <algorithm>

namespace pv::ui::read {

pv::read::Model& PanelState::Model() {
    if (!model_) model_ = std::make_unique<pv::read::Model>(edition);
    return *model_;
}

PanelStates::PanelStates(const std::string& windowCode, std::unique_ptr<pv::read::Model> mainModel) {
    auto main = std::make_unique<PanelState>();
    main->edition = windowCode;
    main->position = std::make_pair(0, 0);
    main->model_ = std::move(mainModel);
    panels_.push_back(std::move(main));
}

PanelState* PanelStates::Find(const PanelId& id) {
    for (auto& panel : panels_)
        if (panel->id == id) return panel.get();
    return nullptr;
}

const PanelState* PanelStates::Find(const PanelId& id) const {
    for (const auto& panel : panels_)
        if (panel->id == id) return panel.get();
    return nullptr;
}

// Asking again for a panel that is already listed returns the same record, with its model and
// position, and leaves the order as it was.
PanelState& PanelStates::Compare(const std::string& code, int index) {
    const PanelId id{code, index};
    if (auto* panel = Find(id)) return *panel;
    auto panel = std::make_unique<PanelState>();
    panel->id = id;
    panel->edition = code;
    panels_.push_back(std::move(panel));
    return *panels_.back();
}

void PanelStates::Remove(const PanelId& id) {
    if (id.IsMain()) return;
    std::erase_if(panels_, [&id](const auto& panel) { return panel->id == id; });
}

const PanelState* PanelStates::NewestCompare() const { return panels_.size() > 1 ? panels_.back().get() : nullptr; }

std::vector<PanelState*> PanelStates::Compares() {
    std::vector<PanelState*> compares;
    for (std::size_t i = 1; i < panels_.size(); ++i) compares.push_back(panels_[i].get());
    return compares;
}

}  // namespace pv::ui::read
