/*
 * Words a failed reference by its kind of problem, with the part as typed in front. Kinds without
 * a wording leave `text` null and fall back to the engine's error.
 */
#include "ui/widgets/reference_problem.h"

#include "core/utils/thai_text.h"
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
    case ItemNotOnPage:
        // Returns directly because this wording carries numbers: an itemPage of 0 selects the text
        // for an item absent from the volume, another value names the page that holds it.
        return failure.part + ": " + REFERENCE_ITEM_NOT_ON_PAGE + ArabicToThai(failure.item) +
               (failure.itemPage ? REFERENCE_ITEM_IS_ON_PAGE + ArabicToThai(failure.itemPage) + ")"
                                 : std::string(REFERENCE_ITEM_NOT_IN_VOLUME));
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
