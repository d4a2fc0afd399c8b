/*
 * Keeps an ordered list of mark and unmark steps for each page and turns it into colour on screen
 * or into a file. MarkText lets the view paint first and then appends the range it returns; Replay
 * paints a list again from its first step, and SaveMarkedText writes the list whole. Positions in
 * the lists refer to the stored text, so they are converted in both directions when a panel shows
 * the other script.
 */
#include "ui/read/marks_presenter.h"

#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "core/annotations/notes.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"

namespace pv::ui::read {

std::string MarksPresenter::MarkKey(const std::optional<std::string>& code, int volume, int page) const {
    // The key names the edition and not the panel: a main panel without a code and a compare panel
    // of the window's edition get the same key on the same page.
    return pv::annotations::MarkKey(code ? *code : context_.windowCode, volume, page);
}

std::optional<std::string> MarksPresenter::CurrentMarkKey(const PanelId& panel) const {
    auto position = context_.PositionOf(panel);
    if (!position) return std::nullopt;
    return MarkKey(panel.code, position->first, position->second);
}

std::optional<std::string> MarksPresenter::CurrentMarkFilename(const PanelId& panel) const {
    auto position = context_.PositionOf(panel);
    std::string edition = context_.EditionOf(panel);
    // The edition code becomes part of a path, so one that fails IsSafeCode gets no file name, and
    // SaveMarkedText then writes nothing.
    if (!position || !pv::annotations::IsSafeCode(edition)) return std::nullopt;
    return pv::annotations::MarkFilePath(context_.user.marksDir, edition, position->first, position->second).string();
}

void MarksPresenter::TakePage(const PanelId& panel, int volume, int page, pv::annotations::MarkSteps steps) {
    if (!pv::annotations::IsSafeCode(context_.EditionOf(panel))) return;
    // This replaces any steps held for the page, unsaved ones included. Replay looks up the
    // panel's current page, so the panel must already stand at this volume and page.
    marks_[MarkKey(panel.code, volume, page)] = std::move(steps);
    Replay(panel);
}

void MarksPresenter::LoadMarks(int volume, int page, const PanelId& panel) {
    std::string edition = context_.EditionOf(panel);
    if (!pv::annotations::IsSafeCode(edition)) return;
    std::error_code ec;
    // The error code keeps a failed creation from throwing; loading goes ahead either way.
    std::filesystem::create_directories(context_.user.marksDir / edition, ec);
    TakePage(
        panel, volume, page,
        pv::annotations::LoadMarkSteps(pv::annotations::MarkFilePath(context_.user.marksDir, edition, volume, page)));
}

void MarksPresenter::Replay(const PanelId& panel) {
    auto key = CurrentMarkKey(panel);
    if (!key) return;
    auto steps = marks_.find(*key);
    if (steps == marks_.end()) return;
    // The steps keep the stored text's places; a page shown in the other script gets them moved.
    const ScriptMap* shown = context_.ShownMap(panel);
    // The order of the steps matters: a mark over 0 to 10 followed by an unmark over 3 to 5 leaves
    // a gap, while the reverse order would paint over it.
    for (const auto& step : shown ? pv::read::MarksToShown(steps->second, *shown) : steps->second) {
        std::pair<int, int> range{step.start, step.end};
        if (step.mark)
            context_.view.MarkText(panel, range, step.colour);
        else
            context_.view.UnmarkText(panel, range);
    }
}

void MarksPresenter::MarkText(const std::optional<std::string>& code, int index, bool mark, const std::string& colour) {
    const PanelId panel{code, index};
    auto key = CurrentMarkKey(panel);
    if (!key) return;
    // Without a range the view settles the place itself and returns the range it used.
    auto [start, end] =
        mark ? context_.view.MarkText(panel, std::nullopt, colour) : context_.view.UnmarkText(panel, std::nullopt);
    // The view answers in places of the text on screen; ToSource moves them back to the stored
    // text, the opposite of what Replay does.
    if (const ScriptMap* shown = context_.ShownMap(panel)) std::tie(start, end) = shown->ToSource(start, end);
    // Unmarking adds a step and removes none. Its colour is only a filler, since Replay does not
    // use it.
    marks_[*key].push_back({mark, start, end, mark ? colour : std::string(pv::annotations::DEFAULT_MARK_COLOUR)});
}

void MarksPresenter::SaveMarkedText(const std::optional<std::string>& code, int index) {
    context_.Guarded([&] {
        const PanelId panel{code, index};
        auto key = CurrentMarkKey(panel);
        auto file = CurrentMarkFilename(panel);
        if (!key || !file) return;
        auto steps = marks_.find(*key);
        pv::annotations::SaveMarkSteps(*file, steps == marks_.end() ? pv::annotations::MarkSteps{} : steps->second);
    });
}

void MarksPresenter::ClearMarkedText(const std::optional<std::string>& code, int index) {
    const PanelId panel{code, index};
    auto key = CurrentMarkKey(panel);
    if (!key) return;
    // The question comes before any change, so a "no" leaves both the steps and the file as they
    // were.
    if (!context_.view.AskYesNo(panel, CLEAR_MARKS_QUESTION, CONFIRM_DELETE_TITLE)) return;
    marks_[*key].clear();
    context_.view.ClearMarks(panel);
    if (context_.restyle) context_.restyle(panel);
    SaveMarkedText(code, index);
}

bool MarksPresenter::HasMarkText(const std::optional<std::string>& code, int index) const {
    auto key = CurrentMarkKey(PanelId{code, index});
    if (!key) return false;
    auto steps = marks_.find(*key);
    if (steps == marks_.end()) return false;
    // Unmark steps do not count: a list made up of them alone gives false.
    for (const auto& step : steps->second)
        if (step.mark) return true;
    return false;
}

bool MarksPresenter::HasSavedMark(const std::optional<std::string>& code, int index) const {
    auto file = CurrentMarkFilename(PanelId{code, index});
    std::error_code ec;
    // This asks the disk and not the memory, so unsaved marks do not count, and an error while
    // looking gives false.
    return file && std::filesystem::exists(*file, ec);
}

void MarksPresenter::ShowMarkManager() {
    if (context_.closeDicts) context_.closeDicts();
    auto panel = context_.Focused();
    auto chosen = context_.view.ShowMarkManager(panel, context_.EditionOf(panel));
    // Marks deleted in the manager leave the pages on screen at once: every panel of the
    // window shows its page's stored marks again.
    std::vector<PanelId> shown = {PanelId{}};
    for (PanelState* compare : context_.panels.Compares()) shown.push_back(compare->id);
    for (const PanelId& id : shown)
        if (auto position = context_.PositionOf(id)) {
            // LoadMarks comes last because it also paints: restyling after it could cover the
            // marks.
            context_.view.ClearMarks(id);
            if (context_.restyle) context_.restyle(id);
            LoadMarks(position->first, position->second, id);
        }
    context_.OpenChosen(chosen);
}

}  // namespace pv::ui::read
