#include "ui/compare/view.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "ui/compare/compare_texts.h"
#include "ui/texts.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/line_tips.h"

namespace pv::ui::compare {

namespace {}  // namespace

// CustomDataTable -------------------------------------------------------------------------------

wxString CustomDataTable::GetValue(int row, int column) {
    // The grid keeps its own row count until it is reloaded. A paint that comes after the
    // presenter has dropped its pairs gets empty cells for the old rows.
    if (row < 0 || row >= source_.GetNumberRows()) return wxEmptyString;
    return source_.GetData(row, column);
}

// CustomTableGrid -------------------------------------------------------------------------------

CustomTableGrid::CustomTableGrid(wxWindow* parent, GridDataSource& source) : wxGrid(parent, wxID_ANY), source_(source) {
    Reload();
    // The source takes the column first, then the row.
    wxGrid::Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& e) { source_.OnLeftDClick(e.GetCol(), e.GetRow()); });
}

void CustomTableGrid::Reload() {
    // A new table drops the cell colours of the one before.
    SetTable(new CustomDataTable(source_), true);
    EnableEditing(false);
    SetRowLabelSize(0);
    SetMargins(0, 0);
    // A provisional width; the window's SizeColumns replaces it once the grid has a size.
    for (int c = 0; c < GetNumberCols(); ++c) SetColSize(c, 350);
    ForceRefresh();
}

// The source must already hold the new rows: the message only tells the grid how many came. The
// table stays the same, so the colours of read cells survive, which Reload would drop.
void CustomTableGrid::RowsAppended(int count) {
    if (count <= 0) return;
    wxGridTableMessage message(GetTable(), wxGRIDTABLE_NOTIFY_ROWS_APPENDED, count);
    ProcessTableMessage(message);
}

// Tries three kinds of selection in turn: dragged blocks, cells picked one by one, then the cell
// under the cursor. Blocks are read row by row with both corners included, so (2,0) to (3,1) gives
// (2,0), (2,1), (3,0), (3,1). The result is empty when the grid has no cursor either.
std::vector<std::pair<int, int>> CustomTableGrid::SelectedCellsInOrder() const {
    std::vector<std::pair<int, int>> cells;
    wxGridCellCoordsArray tops = GetSelectionBlockTopLeft(), bottoms = GetSelectionBlockBottomRight();
    for (std::size_t b = 0; b < tops.size() && b < bottoms.size(); ++b)
        for (int r = tops[b].GetRow(); r <= bottoms[b].GetRow(); ++r)
            for (int c = tops[b].GetCol(); c <= bottoms[b].GetCol(); ++c) cells.emplace_back(r, c);
    if (!cells.empty()) return cells;
    wxGridCellCoordsArray selected = GetSelectedCells();
    for (std::size_t i = 0; i < selected.size(); ++i) cells.emplace_back(selected[i].GetRow(), selected[i].GetCol());
    if (!cells.empty()) return cells;
    if (GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0) cells.emplace_back(GetGridCursorRow(), GetGridCursorCol());
    return cells;
}

// SearchAndCompareWindow ------------------------------------------------------------------------

SearchAndCompareWindow::SearchAndCompareWindow(wxWindow* parent, SearchAndCompareHost& host, ThemeColours theme)
    : wxFrame(parent, wxID_ANY, U(SEARCH_AND_COMPARE_TITLE), wxDefaultPosition, wxSize(800, 600),
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      theme_(std::move(theme)) {
    SetBackgroundColour(wxColour("#EEEEEE"));
    wxIcon icon;
    if (icon.LoadFile(U((Cat().resourcesDir / SEARCH_AND_COMPARE_ICON).string()), wxBITMAP_TYPE_ICO)) SetIcon(icon);
    BuildLayout();
    PaintDarkTheme();
    presenter_ = std::make_unique<Presenter>(*this, host);
    presenter_->ShowStartChoices();
    BindControls();
    // Escape closes it, as it closes the dictionary windows and the dialogs.
    CloseOnEscape(this);
    Centre();
}

void SearchAndCompareWindow::StepAside() {
    // The reading window that a pair opened comes to the front: this window stops floating over
    // it until the user comes back to it.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
    // Without a parent frame to raise, the window only lowers itself.
    if (wxWindow* main = GetParent()) {
        if (auto* frame = dynamic_cast<wxTopLevelWindow*>(main)) frame->Raise();
    }
    Lower();
}

void SearchAndCompareWindow::PlaceClearOf(const wxRect& keepClear) {
    const int at = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area = wxDisplay(at == wxNOT_FOUND ? 0u : unsigned(at)).GetClientArea();
    wxSize size = GetSize();
    size.x = std::min(size.x, area.width);
    const wxRect main = GetParent() ? GetParent()->GetScreenRect() : wxRect();
    wxPoint where;
    if (!main.IsEmpty() && area.GetRight() - main.GetRight() >= size.x) {
        // Room beside the main window: nothing of it is covered.
        size.y = std::min(size.y, area.height);
        where = wxPoint(main.GetRight() + 1, std::max(area.y, main.y));
    } else {
        // Below the search box, at the display's right edge, as tall as fits there.
        const int top = std::min(std::max(keepClear.GetBottom() + 8, area.y), area.GetBottom() - 200);
        size.y = std::min(size.y, area.GetBottom() - top + 1);
        where = wxPoint(area.GetRight() - size.x + 1, top);
    }
    SetSize(wxRect(where, size));
}

void SearchAndCompareWindow::SizeColumns() {
    // Two columns that share the grid's width, so that neither is cut off at the right.
    int width = grid_->GetClientSize().x;
    if (width <= 0 || grid_->GetNumberCols() < 2) return;
    int column = std::max(100, width / 2);
    int second = std::max(100, width - column);
    if (grid_->GetColSize(0) == column && grid_->GetColSize(1) == second) return;
    grid_->SetColSize(0, column);
    grid_->SetColSize(1, second);
}

SearchAndCompareWindow::~SearchAndCompareWindow() {
    // The searches stop before the controls go; the grid asks no more of the presenter.
    presenter_.reset();
    busy_.reset();
}

void SearchAndCompareWindow::BuildLayout() {
    auto* root = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto names = [] {
        wxArrayString list;
        for (const auto& name : Cat().visibleLangs) list.Add(U(name));
        return list;
    }();
    auto row = [&](wxChoice*& choice, wxTextCtrl*& text, wxButton*& button, const wxString& label) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
        // Wide enough for the longest edition name beside the drop-down arrow.
        int widest = 0;
        for (const auto& name : names) widest = std::max(widest, choice->GetTextExtent(name).x);
        choice->SetMinSize(wxSize(std::max(150, widest + 50), -1));
        text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
        button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxSize(80, -1));
        line->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        line->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        line->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        left->Add(line, 0, wxEXPAND);
    };
    row(choice1_, text1_, search_, U(Tr("Search")));
    row(choice2_, text2_, read_, U(OPEN_TO_READ));
    grid_ = new CustomTableGrid(this, *this);
    grid_->SetMinSize(wxSize(100, 100));  // the grid scrolls: its columns do not size the window
    left->Add(grid_, 1, wxEXPAND | wxALL, 3);

    auto* side = side_ = new wxPanel(this);
    side->SetBackgroundColour(*wxWHITE);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, side, U(Tr("History")));
    historyBox_ = box->GetStaticBox();
    history_ = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxLB_SINGLE | wxLB_HSCROLL);
    delete_ = new wxButton(box->GetStaticBox(), wxID_ANY, U(DELETE_BUTTON));
    box->Add(history_, 1, wxEXPAND | wxALL, 3);
    box->Add(delete_, 0, wxALIGN_RIGHT | wxALL, 3);
    auto* sideSizer = new wxBoxSizer(wxVERTICAL);
    sideSizer->Add(box, 1, wxEXPAND | wxALL, 5);
    side->SetSizer(sideSizer);
    side->SetMinSize(wxSize(100, -1));

    // The history lines (texts, counts and two edition names) need more than a third.
    root->Add(left, 3, wxEXPAND);
    root->Add(side, 2, wxEXPAND);
    SetSizer(root);
    CreateStatusBar(1);
}

// The dark theme: its ground around the fields, and the fields and grid like its result pages.
// The light themes keep the window's own look.
void SearchAndCompareWindow::PaintDarkTheme() {
    // The history's title on its white ground in the light themes: the desktop's label colour
    // could be light (a dark desktop).
    historyBox_->SetForegroundColour(theme_.foreground.empty() ? *wxBLACK : wxColour(U(theme_.foreground)));
    if (!theme_.dark) return;
    const wxColour chrome(U(theme_.chrome)), page(U(theme_.background)), text(U(theme_.foreground));
    SetBackgroundColour(chrome);
    side_->SetBackgroundColour(chrome);
    historyBox_->SetForegroundColour(text);
    for (wxWindow* field : std::initializer_list<wxWindow*>{text1_, text2_, history_}) {
        field->SetBackgroundColour(page);
        field->SetForegroundColour(text);
    }
    grid_->SetDefaultCellBackgroundColour(page);
    grid_->SetDefaultCellTextColour(text);
    grid_->GetGridWindow()->SetBackgroundColour(page);
    grid_->SetLabelBackgroundColour(chrome);
    grid_->SetLabelTextColour(text);
    grid_->SetGridLineColour(wxColour(U(theme_.muted)).ChangeLightness(60));
}

void SearchAndCompareWindow::BindControls() {
    auto search = [this](wxCommandEvent&) { presenter_->Search(); };
    search_->wxEvtHandler::Bind(wxEVT_BUTTON, search);
    text1_->wxEvtHandler::Bind(wxEVT_TEXT_ENTER, search);
    text2_->wxEvtHandler::Bind(wxEVT_TEXT_ENTER, search);
    read_->wxEvtHandler::Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (GetNumberRows() == 0) return;
        presenter_->OpenCells(grid_->SelectedCellsInOrder());
        StepAside();
    });
    grid_->wxEvtHandler::Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        SizeColumns();
    });
    // The vertical scroll bar arrives (or goes) as rows come in without a size event of the grid,
    // and takes its width from the client area: the columns follow the client width whenever it
    // changed, on the next idle moment.
    grid_->wxEvtHandler::Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        SizeColumns();
    });
    ShowCutLinesInToolTip(history_);
    // Back in use: floating over the other windows again.
    wxEvtHandler::Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        e.Skip();
        if (e.GetActive() && !HasFlag(wxSTAY_ON_TOP)) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    });
    delete_->wxEvtHandler::Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->DeleteHistory(); });
    history_->wxEvtHandler::Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
        if (e.GetSelection() != wxNOT_FOUND) presenter_->ChooseHistory(e.GetSelection());
    });
}

// Setting a selection from code sends no event. A position of -1 is wxNOT_FOUND and leaves nothing
// chosen.
void SearchAndCompareWindow::SetChoices(int first, int second) {
    choice1_->SetSelection(first);
    choice2_->SetSelection(second);
}

std::string SearchAndCompareWindow::FirstText() const { return S(text1_->GetValue()); }
std::string SearchAndCompareWindow::SecondText() const { return S(text2_->GetValue()); }

void SearchAndCompareWindow::SetTexts(const std::string& first, const std::string& second) {
    // ChangeValue, unlike SetValue, sends no text event.
    text1_->ChangeValue(U(first));
    text2_->ChangeValue(U(second));
}

// Text fields, history list and delete button stay usable during a search.
void SearchAndCompareWindow::EnableButtons(bool enable) {
    search_->Enable(enable);
    read_->Enable(enable);
}

// Reload puts the columns back to their provisional width, so they are fitted again after it.
void SearchAndCompareWindow::ShowPairs() {
    grid_->Reload();
    SizeColumns();
}

void SearchAndCompareWindow::AddPairRows(int count) {
    grid_->RowsAppended(count);
    SizeColumns();
}

void SearchAndCompareWindow::PaintReadCell(int row, int column) {
    // The colour is kept with the grid's table and is gone after the next Reload; the presenter
    // paints read cells again when a match ends.
    grid_->SetCellBackgroundColour(row, column, ReadColour());
    grid_->RefreshBlock(row, column, row, column);
}

void SearchAndCompareWindow::SetHistoryItems(const std::vector<std::string>& lines) {
    wxArrayString items;
    for (const auto& line : lines) items.Add(U(line));
    history_->Set(items);
    // No line is selected after a refill, since the old line number may now stand for another
    // entry. This sends no event, so it starts no comparison.
    history_->SetSelection(wxNOT_FOUND);
}

bool SearchAndCompareWindow::ConfirmDelete() {
    return wxMessageBox(U(DELETE_HISTORY_QUESTION), U(CONFIRM_DELETE_TITLE), wxYES_NO | wxICON_INFORMATION, this) ==
           wxYES;
}

// Holds at most one wxBusyCursor. The toolkit counts nested ones, so repeated calls with true must
// not stack, and a single false brings the normal cursor back.
void SearchAndCompareWindow::SetBusy(bool busy) {
    if (busy && !busy_)
        busy_ = std::make_unique<wxBusyCursor>();
    else if (!busy)
        busy_.reset();
}

void SearchAndCompareWindow::SetStatusText(const std::string& text) {
    if (auto* bar = GetStatusBar()) {
        bar->SetStatusText(U(text));
        bar->Update();  // shown before a long step on this thread begins
    }
}

// The grid can ask while presenter_ is null, during BuildLayout and after the destructor has
// released it; the answer is then empty.
wxString SearchAndCompareWindow::GetData(int row, int column) {
    return presenter_ ? U(presenter_->GetData(row, column)) : wxString();
}

wxString SearchAndCompareWindow::GetColLabelValue(int column) {
    return presenter_ ? U(presenter_->GetColLabelValue(column)) : wxString();
}

}  // namespace pv::ui::compare
