// Which translations a page can be read beside, and the translation's page for it. A translation's
// pages are its root edition's; another Pali edition whose pages map to the pivot's (the Roman
// script edition, the other printings) reaches the pivot's translations through the pivot, page
// by page, as a compare panel follows it.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/editions.h"
#include "core/read/model.h"

namespace pv::read {

// The translations of the edition `code`: its own, else, for a Pali root text, the pivot's.
std::vector<const Edition*> TranslationsReaching(std::string_view code);

// The page (volume, page) of `translation` beside page (volume, page) of `model`'s edition: the
// same page for the translation's root, else the root's page of the item at the top of the page;
// none when that page has no place in the root.
std::optional<std::pair<int, int>> TranslationPage(Model& model, const Edition& translation, int volume, int page);

}  // namespace pv::read
