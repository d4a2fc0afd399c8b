// The reading state of a window's panels: one record per panel, each with its own model on the
// panel's edition for the panel's life, and the page the panel shows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/read/model.h"
#include "core/read/page_assembly.h"
#include "core/utils/pali_script.h"
#include "ui/read/view_role.h"

namespace pv::ui::read {

struct PanelState {
    PanelId id;
    // The panel's edition: its code, or the window's for the main panel.
    std::string edition;
    // (volume, page) shown; none while a compare panel shows no page.
    std::optional<std::pair<int, int>> position;
    // The reader chose the other script for the panel's Pali pages: it stays while pages turn.
    bool otherScript = false;
    // Where the stored page text's letters are in the shown one, while the other script is shown.
    std::optional<ScriptMap> shownMap;
    // The keywords highlighted on the page shown, for showing it again.
    std::optional<std::string> keywords;
    // The styles of the page shown under the user's marks (its formatting, hits and item marks),
    // for drawing them again once the marks are taken off.
    std::string formatter;
    std::vector<pv::read::KeywordHit> hits;
    std::vector<std::pair<int, int>> itemMarks;

    // The panel's model, made on first use so that a database that cannot be opened is reported
    // by the step that needs it.
    pv::read::Model& Model();

private:
    friend class PanelStates;
    std::unique_ptr<pv::read::Model> model_;
};

class PanelStates {
public:
    // The main panel, at volume 0 page 0, with the window's model.
    PanelStates(const std::string& windowCode, std::unique_ptr<pv::read::Model> mainModel);

    PanelState& Main() { return *panels_.front(); }
    const PanelState& Main() const { return *panels_.front(); }
    PanelState* Find(const PanelId& id);
    const PanelState* Find(const PanelId& id) const;
    // The record of a compare panel, added as the newest when it is not there yet.
    PanelState& Compare(const std::string& code, int index);
    void Remove(const PanelId& id);
    // The compare panel opened last, none without one.
    const PanelState* NewestCompare() const;
    // The compare panels, oldest first.
    std::vector<PanelState*> Compares();

private:
    // The main panel first, then the compare panels in the order they were opened.
    std::vector<std::unique_ptr<PanelState>> panels_;
};

}  // namespace pv::ui::read
