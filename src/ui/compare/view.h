// The search-and-compare window: two edition choices and texts, the grid of pairs and the history
// list. A top-level tool window over the main window; its presenter holds the logic.
#pragma once

#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/userdata/theme_palette.h"
#include "ui/compare/presenter.h"
#include "ui/compare/view_role.h"
#include "ui/texts.h"

namespace pv::ui::compare {

// What the grid asks of the window.
class GridDataSource {
public:
    virtual ~GridDataSource() = default;
    virtual int GetNumberRows() = 0;
    virtual int GetNumberCols() = 0;
    virtual wxString GetData(int row, int column) = 0;
    virtual wxString GetTypeName() { return wxGRID_VALUE_STRING; }
    virtual wxString GetColLabelValue(int column) = 0;
    virtual void OnLeftDClick(int column, int row) = 0;
};

// Forwards the grid's questions to the data source; a row outside the list shows an empty cell.
class CustomDataTable : public wxGridTableBase {
public:
    explicit CustomDataTable(GridDataSource& source) : source_(source) {}
    int GetNumberRows() override { return source_.GetNumberRows(); }
    int GetNumberCols() override { return source_.GetNumberCols(); }
    wxString GetValue(int row, int column) override;
    void SetValue(int, int, const wxString&) override {}
    bool IsEmptyCell(int row, int column) override { return GetValue(row, column).empty(); }
    wxString GetTypeName(int, int) override { return source_.GetTypeName(); }
    wxString GetColLabelValue(int column) override { return source_.GetColLabelValue(column); }

private:
    GridDataSource& source_;
};

// A read-only grid without row labels or margins; a double click on a cell goes to the source.
class CustomTableGrid : public wxGrid {
public:
    CustomTableGrid(wxWindow* parent, GridDataSource& source);
    // Takes the source's rows again: a new table, every cell on the default background.
    void Reload();
    // Rows added at the end of the source.
    void RowsAppended(int count);
    // The cells of the selected blocks (row by row), else the selected cells, else the cursor's.
    std::vector<std::pair<int, int>> SelectedCellsInOrder() const;

private:
    GridDataSource& source_;
};

class SearchAndCompareWindow : public wxFrame, public SearchAndCompareViewRole, public GridDataSource {
public:
    // In the colours of `theme`, the search window's: the dark one paints its fields and grid dark.
    SearchAndCompareWindow(wxWindow* parent, SearchAndCompareHost& host, ThemeColours theme = {});
    // Places the window on the display where it leaves `keepClear` (the search box, in screen
    // coordinates) uncovered: beside the main window when there is room, else below the box.
    void PlaceClearOf(const wxRect& keepClear);
    ~SearchAndCompareWindow() override;

    Presenter& GetPresenter() { return *presenter_; }
    wxChoice* FirstChoiceBox() const { return choice1_; }
    wxChoice* SecondChoiceBox() const { return choice2_; }
    wxTextCtrl* FirstTextBox() const { return text1_; }
    wxTextCtrl* SecondTextBox() const { return text2_; }
    wxButton* SearchButton() const { return search_; }
    wxButton* ReadButton() const { return read_; }
    wxButton* DeleteButton() const { return delete_; }
    wxListBox* HistoryList() const { return history_; }
    CustomTableGrid* Grid() const { return grid_; }

    // SearchAndCompareViewRole.
    using wxFrame::SetStatusText;
    int FirstChoice() const override { return choice1_->GetSelection(); }
    int SecondChoice() const override { return choice2_->GetSelection(); }
    void SetChoices(int first, int second) override;
    std::string FirstText() const override;
    std::string SecondText() const override;
    void SetTexts(const std::string& first, const std::string& second) override;
    void EnableButtons(bool enable) override;
    void ShowPairs() override;
    void AddPairRows(int count) override;
    void PaintReadCell(int row, int column) override;
    void SetHistoryItems(const std::vector<std::string>& lines) override;
    int SelectedHistoryLine() const override { return history_->GetSelection(); }
    bool ConfirmDelete() override;
    void SetBusy(bool busy) override;
    void SetStatusText(const std::string& text) override;

    // GridDataSource.
    int GetNumberRows() override { return presenter_ ? presenter_->GetNumberRows() : 0; }
    int GetNumberCols() override { return 2; }
    wxString GetData(int row, int column) override;
    wxString GetColLabelValue(int column) override;
    void OnLeftDClick(int column, int row) override {
        if (!presenter_) return;
        presenter_->OpenCell(row, column);
        StepAside();
    }
    // Lets the reading window that a pair opened come to the front.
    void StepAside();

    // The ground of a pair already opened: light grey, or the dark theme's ground of read results.
    wxColour ReadColour() const { return theme_.dark ? wxColour(U(theme_.readGround)) : wxColour(0xD3, 0xD3, 0xD3); }

private:
    void BuildLayout();
    void BindControls();
    void SizeColumns();
    void PaintDarkTheme();

    ThemeColours theme_;
    wxPanel* side_ = nullptr;
    wxStaticBox* historyBox_ = nullptr;
    wxChoice *choice1_ = nullptr, *choice2_ = nullptr;
    wxTextCtrl *text1_ = nullptr, *text2_ = nullptr;
    wxButton *search_ = nullptr, *read_ = nullptr, *delete_ = nullptr;
    wxListBox* history_ = nullptr;
    CustomTableGrid* grid_ = nullptr;
    std::unique_ptr<wxBusyCursor> busy_;
    std::unique_ptr<Presenter> presenter_;  // last: made once the controls exist
};

}  // namespace pv::ui::compare
