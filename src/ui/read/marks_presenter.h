// The marks of a reading window's panels: made in memory as steps on the page shown, painted
// again when the page comes back, written to the page's mark file on save, and the mark manager.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/annotations/marks.h"
#include "ui/read/read_context.h"

namespace pv::ui::read {

class MarksPresenter {
public:
    explicit MarksPresenter(ReadContext& context) : context_(context) {}

    void MarkText(const std::optional<std::string>& code, int index, bool mark = true,
                  const std::string& colour = pv::annotations::DEFAULT_MARK_COLOUR);
    void UnmarkText(const std::optional<std::string>& code, int index) { MarkText(code, index, false); }
    void SaveMarkedText(const std::optional<std::string>& code, int index);
    void ClearMarkedText(const std::optional<std::string>& code, int index);
    bool HasMarkText(const std::optional<std::string>& code, int index) const;
    bool HasSavedMark(const std::optional<std::string>& code, int index) const;
    void ShowMarkManager();

    // A page the panel now shows, with its stored steps: they become the page's steps and are
    // painted.
    void TakePage(const PanelId& panel, int volume, int page, pv::annotations::MarkSteps steps);
    // Paints the steps of the panel's current page again (after the page was restyled).
    void Replay(const PanelId& panel);

private:
    void LoadMarks(int volume, int page, const PanelId& panel);
    std::string MarkKey(const std::optional<std::string>& code, int volume, int page) const;
    std::optional<std::string> CurrentMarkKey(const PanelId& panel) const;
    std::optional<std::string> CurrentMarkFilename(const PanelId& panel) const;

    ReadContext& context_;
    // Mark key -> the steps made on that page, shared by the panels showing it.
    std::map<std::string, pv::annotations::MarkSteps> marks_;
};

}  // namespace pv::ui::read
