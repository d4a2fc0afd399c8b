/*
 * Passes bookmark actions between the view, the stored bookmarks and the reading window's page
 * opener, keeping no state of its own beyond the shared context.
 */
#include "ui/read/bookmarks_presenter.h"

#include "core/userdata/bookmarks.h"

namespace pv::ui::read {

// Without a code the bookmark goes to the window's own edition, whichever panel has the focus.
void BookmarksPresenter::SaveBookmark(const std::string& remark, int volume, int page, long long folderId,
                                      const std::optional<std::string>& code) {
    context_.Guarded(
        [&] { BookmarksOf(context_.user, code.value_or(context_.windowCode)).Save(remark, volume, page, folderId); });
}

void BookmarksPresenter::ShowBookmarkPopup(int x, int y) {
    // The tree shown, added to and managed is that of the panel's edition.
    const PanelId panel = context_.Focused();
    auto bookmarks = context_.Guarded([&] { return BookmarksOf(context_.user, context_.EditionOf(panel)).Tree(); });
    context_.view.ShowBookmarkPopup(x, y, panel, bookmarks);
}

void BookmarksPresenter::OpenBookmarkPage(int volume, int page, const std::optional<std::string>& code, int index) {
    // `openPage` is an optional hook; while it is unset the pick does nothing.
    if (context_.openPage) context_.openPage(PanelId{code, index}, volume, page);
}

}  // namespace pv::ui::read
