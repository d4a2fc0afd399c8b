/*
 * Holds one process-wide poster behind a mutex, so it can be set while workers post.
 */
#include "core/threads/ui_post.h"

#include <mutex>

#include "core/errors/uncaught.h"

namespace pv {

namespace {
std::mutex g_mutex;
UiPoster g_poster;
}  // namespace

void SetUiPoster(UiPoster poster) {
    std::lock_guard lock(g_mutex);
    g_poster = std::move(poster);
}

void PostToUiThread(std::function<void()> call) {
    UiPoster poster;
    {
        // Copied out so the call runs unlocked: it may itself post or set a poster.
        std::lock_guard lock(g_mutex);
        poster = g_poster;
    }
    if (poster)
        poster(std::move(call));
    else
        RunGuarded(call);
}

}  // namespace pv
