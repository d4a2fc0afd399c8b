/*
 * Lays out a row of jump controls with room below for a book list that is handed in later. The
 * constructor builds the row; `SetBookList` puts the list under it. The controls are public, and
 * no events are bound here.
 */
#include "ui/read/book_list_panel.h"

#include <string>

#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/constants.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"
#include "ui/widgets/images.h"

namespace pv::ui::read {

namespace {}  // namespace

BookListPanel::BookListPanel(wxWindow* parent, const wxFont&) : wxPanel(parent) {
    sizer_ = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, U(READ_AT_LABEL));
    // The controls in the row are children of the static box, not of the panel, as wxWidgets
    // advises for a static box sizer.
    wxWindow* b = box->GetStaticBox();
    bookFontsButton = ResourceImageButton(b, FONTS_IMAGE, 30);
    MarkGlyphButton(bookFontsButton);
    // The style makes Enter arrive as a text-enter event instead of going to the dialog
    // navigation.
    inputPage = new wxTextCtrl(b, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(50, -1), wxTE_PROCESS_ENTER);
    inputItem = new wxTextCtrl(b, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(50, -1), wxTE_PROCESS_ENTER);
    checkBox = new wxCheckBox(b, wxID_ANY, U(SIYAMRATH_EQUAL));
    box->Add(bookFontsButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    box->Add(new wxStaticText(b, wxID_ANY, U(PAGE_FIELD)), 0, wxALIGN_CENTER_VERTICAL);
    box->Add(inputPage, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(new wxStaticText(b, wxID_ANY, U(OR_SPACED)), 0, wxALIGN_CENTER_VERTICAL);
    box->Add(new wxStaticText(b, wxID_ANY, U(ITEM_FIELD)), 0, wxALIGN_CENTER_VERTICAL);
    box->Add(inputItem, 0, wxALIGN_CENTER_VERTICAL);
    box->AddSpacer(5);
    box->Add(checkBox, 0, wxALIGN_CENTER_VERTICAL);
    sizer_->Add(box, 0, wxEXPAND);
    SetSizer(sizer_);
}

void BookListPanel::SetBookList(wxWindow* list) {
    bookList = list;
    // Proportion 1 gives the list the height the row leaves. `Layout` is needed because the panel
    // may already have its size.
    sizer_->Add(list, 1, wxEXPAND);
    Layout();
}

}  // namespace pv::ui::read
