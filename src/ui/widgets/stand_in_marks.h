// The mark an edition's name carries in a choice of editions when this data set holds its text
// only as a stand-in (the Pali in Thai script in place of a translation), and what it means.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/widgets_texts.h"

namespace pv::ui {

// `names` of a choice, in its order, each marked when the edition at its position (`codeAt`) is
// a stand-in; `marked` tells whether any was.
std::vector<std::string> MarkStandIns(const std::vector<std::string>& names,
                                      const std::function<std::string(int)>& codeAt, bool* marked = nullptr);

}  // namespace pv::ui
