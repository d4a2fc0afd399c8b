#include "core/read/translation_pages.h"

namespace pv::read {

std::vector<const Edition*> TranslationsReaching(std::string_view code) {
    auto own = TranslationsOf(code);
    if (!own.empty()) return own;
    const Edition* edition = FindEdition(code);
    // A commentary's paragraphs explain the root; its pages are not the root's passages.
    if (!edition || !edition->paliText || edition->commentaryLevel || edition->translationOf) return {};
    return TranslationsOf(PivotEdition().Code());
}

std::optional<std::pair<int, int>> TranslationPage(Model& model, const Edition& translation, int volume, int page) {
    if (!translation.translationOf) return std::nullopt;
    if (model.Code() == translation.translationOf) return std::make_pair(volume, page);
    // The first passage that begins on the page: a paragraph carried over from the page before
    // would lead to the root's page before.
    const int item = model.FirstItemBeginningOn(volume, page);
    if (item == 0) return std::nullopt;
    auto pivot = model.ConvertToPivot(volume, page, item);
    if (pivot.volume == 0) return std::nullopt;
    Model root(translation.translationOf);
    auto there = root.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
    if (there.volume == 0 || there.page <= 0) return std::nullopt;
    return std::make_pair(there.volume, there.page);
}

}  // namespace pv::read
