// How workers hand calls to the user-interface thread. The window layer installs a poster that
// queues the call on the UI thread; without one (tools, tests) the call runs at once on the
// calling thread.
#pragma once

#include <functional>

namespace pv {

using UiPoster = std::function<void(std::function<void()>)>;

void SetUiPoster(UiPoster poster);
void PostToUiThread(std::function<void()> call);

}  // namespace pv
