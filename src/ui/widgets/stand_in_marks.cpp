#include "ui/widgets/stand_in_marks.h"

#include "core/catalogue/catalogue.h"

namespace pv::ui {

std::vector<std::string> MarkStandIns(const std::vector<std::string>& names,
                                      const std::function<std::string(int)>& codeAt, bool* marked) {
    std::vector<std::string> out;
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool standIn = Cat().IsStandIn(codeAt(int(i)));
        any = any || standIn;
        out.push_back(names[i] + (standIn ? STAND_IN_MARK : ""));
    }
    // Written for an empty list too, as false.
    if (marked) *marked = any;
    return out;
}

}  // namespace pv::ui
