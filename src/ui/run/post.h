// Workers hand their results to the UI thread through this; the call runs guarded, so an error
// in it is recorded in the error log and the application goes on.
#pragma once

#include <functional>

namespace pv::ui {

void PostToUi(std::function<void()> call);

}  // namespace pv::ui
