// Binds the reading window's buttons, fields and choices to the read presenter.
#pragma once

namespace pv::ui::read {

class Presenter;
class View;

struct Interactor {
    static void Install(Presenter& presenter, View& view);
};

}  // namespace pv::ui::read
