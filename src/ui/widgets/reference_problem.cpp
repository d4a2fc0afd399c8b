#include "ui/widgets/reference_problem.h"

#include "ui/widgets/widgets_texts.h"

namespace pv::ui {

std::string ReferenceProblemText(const pv::cite::Resolution& failure) {
    using enum pv::cite::ReferenceProblem;
    const char* text = nullptr;
    switch (failure.problem) {
    case UnknownForm:
        text = REFERENCE_UNKNOWN_FORM;
        break;
    case UnknownBook:
        text = REFERENCE_UNKNOWN_BOOK;
        break;
    case VolumeOutOfRange:
        text = REFERENCE_NO_SUCH_VOLUME;
        break;
    case PageOutOfRange:
        text = REFERENCE_NO_SUCH_PAGE;
        break;
    case NoSuchText:
        text = REFERENCE_NO_SUCH_TEXT;
        break;
    case None:
    case Other:
        break;
    }
    if (!text) return failure.error;
    return failure.part + ": " + text;
}

}  // namespace pv::ui
