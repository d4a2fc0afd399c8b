// A wrong reference as the reader is told it, in the window's language: the search box's
// "go to" and the reading window's jump fields word it the same way.
#pragma once

#include <string>

#include "core/cite/citations.h"

namespace pv::ui {

// The kind of what is wrong with the part typed, that part named as typed; the engine's own
// words for a problem of no kind the window words.
std::string ReferenceProblemText(const pv::cite::Resolution& failure);

}  // namespace pv::ui
