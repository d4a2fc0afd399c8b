// The bookmarks of a reading window: a page saved into an edition's tree (the window's own by
// default), the star button's popup for the focused panel with the bookmarks of its edition,
// and a picked bookmark opened in that panel.
#pragma once

#include <optional>
#include <string>

#include "ui/read/read_context.h"

namespace pv::ui::read {

class BookmarksPresenter {
public:
    explicit BookmarksPresenter(ReadContext& context) : context_(context) {}

    void SaveBookmark(const std::string& remark, int volume, int page, long long folderId,
                      const std::optional<std::string>& code = std::nullopt);
    void ShowBookmarkPopup(int x, int y);
    void OpenBookmarkPage(int volume, int page, const std::optional<std::string>& code, int index);

private:
    ReadContext& context_;
};

}  // namespace pv::ui::read
