/*
 * Opens dictionary windows and gives each the first line of the selection, read at the moment of
 * opening.
 */
#include "ui/dict/dict_presenter.h"

#include "core/utils/strings.h"

namespace pv::ui::dict {

std::string FirstLine(const std::string& text) {
    std::string selected = Trim(text);
    auto lineBreak = selected.find_first_of("\r\n");
    if (lineBreak != std::string::npos) selected = Trim(selected.substr(0, lineBreak));
    return selected;
}

DictPresenter::DictPresenter(DictWindowMaker maker, std::function<std::string()> selection)
    : dicts_(std::move(maker)), selection_(std::move(selection)) {}

void DictPresenter::Open(Kind kind) {
    auto* window = dicts_.Open(kind);
    // Without a selection callback the window keeps its own input; calling an empty std::function
    // would throw.
    if (window && selection_) window->SetInput(FirstLine(selection_()));
}

}  // namespace pv::ui::dict
