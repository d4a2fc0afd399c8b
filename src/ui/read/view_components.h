// What differs between editions in the reading window: the book list and the controls that
// apply to the edition.
#pragma once

#include <memory>
#include <string>

#include <wx/font.h>
#include <wx/window.h>

#include "read/book_list_panel.h"
#include "read/panels.h"

namespace pv::ui::read {

class Presenter;

class ViewComponents {
public:
    explicit ViewComponents(std::string code) : code_(std::move(code)) {}
    virtual ~ViewComponents() = default;
    virtual wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont);
    // Adjusts the book-list panel and the toolbar after start.
    virtual void Filter(BookListPanel& panel, ReadToolPanel& toolbar);
    const std::string& Code() const { return code_; }

protected:
    std::string code_;
};

class ThaiFiveBooksViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont) override;
    void Filter(BookListPanel& panel, ReadToolPanel& toolbar) override;
};

class ThaiMahaChulaViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    void Filter(BookListPanel& panel, ReadToolPanel& toolbar) override;
};

class ThaiSupremeViewComponents : public ThaiMahaChulaViewComponents {
public:
    using ThaiMahaChulaViewComponents::ThaiMahaChulaViewComponents;
};

class ThaiScriptViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont) override;
    void Filter(BookListPanel& panel, ReadToolPanel& toolbar) override;
};

class RomanScriptViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
};

// The components of an edition; the plain ones for an edition without its own.
std::unique_ptr<ViewComponents> MakeViewComponents(const std::string& code);

}  // namespace pv::ui::read
