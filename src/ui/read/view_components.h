// What differs between editions in the reading window: the book list and the controls that
// apply to the edition (from its row in the edition table).
#pragma once

#include <memory>
#include <string>

#include <wx/font.h>
#include <wx/window.h>

#include "core/catalogue/editions.h"
#include "ui/read/book_list_panel.h"
#include "ui/read/panels.h"

namespace pv::ui::read {

class Presenter;

class ViewComponents {
public:
    explicit ViewComponents(std::string code) : code_(std::move(code)) {}
    virtual ~ViewComponents() = default;
    virtual wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont,
                                   const wxFont& bookFont);
    // Adjusts the book-list panel and the toolbar after start.
    virtual void Filter(BookListPanel& panel, ReadToolPanel& toolbar);
    const std::string& Code() const { return code_; }

protected:
    std::string code_;
};

// The book lists drawn as trees; the edition table says which edition takes which.
class ThaiFiveBooksViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont,
                           const wxFont& bookFont) override;
};

class ThaiScriptViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont,
                           const wxFont& bookFont) override;
};

// The edition's row; the defaults for a code the table does not know.
const Edition& RowOf(const std::string& code);

// The components of an edition; the plain ones for an edition without its own.
std::unique_ptr<ViewComponents> MakeViewComponents(const std::string& code);

}  // namespace pv::ui::read
