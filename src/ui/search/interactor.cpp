// The bindings of the search window's controls to the presenter.
#include "search/view.h"

#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "run/parent_frame.h"
#include "search/presenter.h"
#include "utils/appearance_store.h"
#include "utils/thai_text.h"
#include "search/view_helpers.h"

namespace pv::ui::search {

using namespace detail;

// Interactor ---------------------------------------------------------------------------------

void Interactor::Install(Presenter& p, View& view) {
    SearchToolPanel* bar = view.TopBar;
    auto button = [](wxWindow* w, std::function<void()> action) {
        w->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
    };
    // Enter, the box's own button and the search button run the search; an accepted search joins
    // the latest searches.
    auto search = [&p, &view] {
        std::string text = view.SearchText();
        if (p.Search(text)) view.AddLatestSearch(text);
    };
    button(bar->SearchButton, search);
    bar->SearchCtrl->Bind(wxEVT_TEXT_ENTER, [search](wxCommandEvent&) { search(); });
    bar->SearchCtrl->Bind(wxEVT_SEARCHCTRL_SEARCH_BTN, [search](wxCommandEvent&) { search(); });
    bar->SearchCtrl->OnChooseLatest = [&p](const std::string& text) { p.Search(text); };
    bar->SearchCtrl->Bind(wxEVT_TEXT, [&p, &view](wxCommandEvent&) { p.ShowInputText(view.SearchText()); });
    bar->LanguagesComboBox->Bind(wxEVT_COMBOBOX, [&p](wxCommandEvent& e) { p.SelectLanguage(e.GetSelection()); });
    bar->ThemeComboBox->Bind(wxEVT_COMBOBOX, [&p](wxCommandEvent& e) { p.SelectTheme(e.GetSelection()); });
    button(bar->ForwardButton, [&p] { p.NextPagination(); });
    button(bar->BackwardButton, [&p] { p.PreviousPagination(); });
    button(bar->ReadButton, [&p] { p.OpenBook(); });
    button(bar->FontsButton, [&p] { p.ShowFontDialog(); });
    button(bar->AboutButton, [&p] { p.NotAvailable(Tr("About Pothivan")); });
    button(bar->ExportButton, [&p] { p.NotAvailable(Tr("Export data")); });
    button(bar->ImportButton, [&p] { p.NotAvailable(Tr("Import data")); });
    button(bar->AccountButton, [&p] { p.OpenAccount(); });
    button(bar->SettingButton, [&p] { p.NotAvailable("ตั้งค่าตำแหน่งเก็บข้อมูล"); });
    button(bar->NotesButton, [&p] { p.NotAvailable("ค้นหาบันทึกข้อความเพิ่มเติม"); });
    button(bar->StarButton, [&p] { p.NotAvailable("ที่คั่นหน้า"); });
    button(bar->PaliDictButton, [&p] { p.NotAvailable("พจนานุกรมบาลี-ไทย"); });
    button(bar->ThaiDictButton, [&p] { p.NotAvailable("พจนานุกรม ภาษาไทย ฉบับราชบัณฑิตยสถาน"); });
    button(bar->EnglishDictButton, [&p] { p.NotAvailable("พจนานุกรมบาลี-อังกฤษ"); });
    button(bar->SearchAndCompareButton, [&p] { p.NotAvailable("ค้นหาพร้อมจับคู่เลขข้อ"); });
    button(bar->NikhahitButton, [&p] { p.InputSpecialCharacter(NIKHAHIT_CHAR); });
    button(bar->ThothanButton, [&p] { p.InputSpecialCharacter(THOTHAN_CHAR); });
    button(bar->YoyingButton, [&p] { p.InputSpecialCharacter(YOYING_CHAR); });
    bar->VolumesRadio->Bind(wxEVT_RADIOBOX, [&p](wxCommandEvent& e) { p.SelectVolumes(e.GetSelection()); });
    bar->CheckBox->Bind(wxEVT_CHECKBOX, [&p](wxCommandEvent& e) { p.SetOpenNewWindow(e.IsChecked()); });
    view.SortingRadioBox->Bind(wxEVT_RADIOBOX, [&p](wxCommandEvent& e) { p.SortHistoryList(e.GetSelection()); });
    auto filter = [&p, &view](wxCommandEvent&) { p.FilterHistoryList(view.FilterText()); };
    view.FilterCtrl->Bind(wxEVT_TEXT, filter);
    view.FilterCtrl->Bind(wxEVT_TEXT_ENTER, filter);
    button(view.DeleteButton, [&p] { p.DeleteSelectedHistoryItem(); });
    view.HistoryList->Bind(wxEVT_LISTBOX, [&p, &view](wxCommandEvent& e) {
        view.DeleteButton->Enable(e.GetSelection() != wxNOT_FOUND);
        if (e.GetSelection() != wxNOT_FOUND) p.ReloadHistory(e.GetSelection());
    });
}

std::unique_ptr<SearchWindowRole> CreateSearchWindow(ParentFrame& frame) {
    auto* view = new View(&frame);
    auto presenter = std::make_unique<Presenter>(frame, *view);
    view->SetDelegate(presenter.get());
    Interactor::Install(*presenter, *view);
    return presenter;
}

}  // namespace pv::ui::search
