// The search window's presenter: the operations the main window calls.
#pragma once

#include "run/window_roles.h"
#include "search/view.h"

namespace pv::ui {
class ParentFrame;
}

namespace pv::ui::search {

class Presenter : public SearchWindowRole {
public:
    Presenter(ParentFrame& frame, View* view);

    View* GetView() const { return view_; }

    void SetFocus() override;
    std::optional<std::string> CurrentKeywords() const override;
    void OpenAccount() override;
    void SaveSearches() override;
    void SaveHistory(const std::string& code) override;
    void AllowClose() override;

private:
    ParentFrame& frame_;
    View* view_;
};

// Creates the search window's view and presenter inside the main window.
std::unique_ptr<SearchWindowRole> CreateSearchWindow(ParentFrame& frame);

}  // namespace pv::ui::search
