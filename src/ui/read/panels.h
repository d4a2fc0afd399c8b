// The panels of a reading window: the toolbar along its top, and one read panel per edition
// shown (the main panel and the compare panels), with a references line for the editions whose
// pages quote the canon.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/fdrepdlg.h>
#include <wx/html/htmlwin.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include "core/userdata/user_data_paths.h"
#include "ui/read/find_dialog.h"
#include "ui/read/note_panel.h"

namespace pv::ui::read {

class Presenter;

class ReadToolPanel : public wxPanel {
public:
    // On a small screen the compare list is narrower, so that the theme chooser stays in view.
    ReadToolPanel(wxWindow* parent, Presenter* dataSource, const UserDataPaths& user, bool smallScreen);

    Presenter* dataSource = nullptr;
    wxBitmapButton *backwardButton, *forwardButton, *bookListButton, *searchButton, *starButton, *notesButton,
        *markButton, *fontsButton, *increaseFontButton, *decreaseFontButton, *saveButton, *printButton, *paliDictButton,
        *thaiDictButton, *englishDictButton;
    // The focused Pali panel's page in the other script.
    wxButton* scriptButton;
    // The menu of the commentary and the sub-commentary of the paragraph under the caret (or back
    // to the root), and of the translation of the page, segment by segment.
    wxButton* readAlongButton;
    wxComboBox* compareComboBox;
    wxComboBox* themeComboBox;
};

class ReadPanel : public wxPanel {
public:
    // The panel's note-panel setting, theme and word pop-up are the user's of `user`.
    ReadPanel(wxWindow* parent, const std::optional<std::string>& code, int index, const wxFont& font,
              Presenter* delegate, bool smallScreen, const UserDataPaths& user);

    const std::optional<std::string>& Code() const { return code_; }
    int Index() const { return index_; }
    Presenter* delegate = nullptr;

    wxRichTextCtrl* Body() const { return body_; }
    // The user's files the panel keeps its settings in.
    const UserDataPaths& User() const { return user_; }
    wxSlider* Slider() const { return slider_; }
    NotePanel* GetNotePanel() const { return notePanel_; }
    wxHtmlWindow* Title() const { return title_; }
    wxHtmlWindow* PageLabel() const { return pageLabel_; }
    wxHtmlWindow* ItemLabel() const { return itemLabel_; }
    wxButton* CloseButton() const { return closeButton_; }
    wxBitmapButton *markButton, *markButton2, *markButton3, *markButton4, *markButton5, *unmarkButton, *saveMarksButton,
        *clearMarksButton, *toggleNoteButton, *headerButton;

    // Styles a range of the body. The layout is done once for all the styles of a page, after
    // the current event, instead of after each style.
    void StyleBody(long start, long end, const wxRichTextAttr& attr);
    // Lays the body out now if styles are waiting for it.
    void LayOutBody();

    virtual void SetContentFont(const wxFont& font);
    virtual void SetBody(const std::string& text, bool focus);
    void SetTitles(const std::string& title, const std::string& subtitle);
    void SetPageNumber(std::optional<int> number);
    void SetItemNumber(const std::vector<int>& items);
    void ToggleTitles();
    void ToggleSlider();
    void ToggleNotePanel();
    // The modeless find dialog of this panel, with a search text and a direction (UP, DOWN).
    void ShowFindDialog(const std::string& text, int direction);
    read::FindDialog* FindDialog() const { return findDialog_; }
    // The controls of the panel that Tab visits, in order.
    std::vector<wxWindow*> TabControls() const;

    // A range of the body widened to whole letter clusters (the body's text is the page's).
    std::pair<long, long> WholeClusters(long start, long end) const;
    // The word of the page text at `offset` (empty at the offset between words).
    std::pair<long, long> WordAround(long offset) const;
    // Selects the word at a character position, as a double click does, and reports it.
    void SelectWordAt(long position);

    // The HTML last given to the title, page label and item label (what the user sees).
    std::string titleHtml, pageHtml, itemHtml;

protected:
    // Where a derived panel puts its own windows, under the body.
    wxBoxSizer* Sizer() const { return sizer_; }
    void AddUnderBody(wxWindow* window);

private:
    // The title label as tall as its lines, at least the height it was made with.
    void FitTitle();
    void MakeControls(bool smallScreen);
    void LayOut();
    void BindEvents();
    void BindMarkButtons();
    void OnContextMenu(wxWindow* control, wxMouseEvent& event);
    void DeferLayout();
    void OnKey(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    std::optional<std::string> code_;
    const UserDataPaths user_;
    int index_ = 1;
    bool smallScreen_ = false;
    wxHtmlWindow *title_ = nullptr, *pageLabel_ = nullptr, *itemLabel_ = nullptr;
    wxButton* closeButton_ = nullptr;
    wxRichTextCtrl* body_ = nullptr;
    wxSlider* slider_ = nullptr;
    wxPanel* marksBar_ = nullptr;
    NotePanel* notePanel_ = nullptr;
    wxBoxSizer* sizer_ = nullptr;
    wxSizerItem* bodyItem_ = nullptr;
    bool layoutPending_ = false;
    read::FindDialog* findDialog_ = nullptr;
    std::u32string text_;
};

// The references line under the body: links to the passages a page quotes.
class ReferencesWindow : public wxHtmlWindow {
public:
    ReferencesWindow(wxWindow* parent, Presenter* delegate);
    Presenter* delegate = nullptr;
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    // Chooses the edition of a reference and opens it (the dialog can be replaced in tests).
    std::function<std::optional<int>()> chooseEdition;
    std::string html;
};

class ReadWithReferencesPanel : public ReadPanel {
public:
    ReadWithReferencesPanel(wxWindow* parent, const std::optional<std::string>& code, int index, const wxFont& font,
                            Presenter* delegate, bool smallScreen, const UserDataPaths& user);
    ReferencesWindow* References() const { return references_; }
    void SetContentFont(const wxFont& font) override;
    void SetBody(const std::string& text, bool focus) override;

private:
    ReferencesWindow* references_ = nullptr;
};

}  // namespace pv::ui::read
