// What the search-and-compare presenter asks of its window and of the window's owner; the wx
// window implements the view, the search presenter the host, tests use fakes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pv {
struct UserDataPaths;
}

namespace pv::ui::compare {

// One side of a matched pair: the edition's page and the words searched there.
struct Passage {
    std::string code;
    int volume = 0, page = 0;
    std::string text;
};

// Opens a pair: a new reading window on the first passage with the second in a compare panel.
class SearchAndCompareHost {
public:
    virtual ~SearchAndCompareHost() = default;
    virtual void OnSearchAndCompareItemClick(const Passage& first, const Passage& second) = 0;
    // The user's files: the comparison history lives in their history database.
    virtual const UserDataPaths& UserPaths() const = 0;
};

class SearchAndCompareViewRole {
public:
    virtual ~SearchAndCompareViewRole() = default;

    // Positions chosen in the two edition lists (visible language order); -1 for none.
    virtual int FirstChoice() const = 0;
    virtual int SecondChoice() const = 0;
    virtual void SetChoices(int first, int second) = 0;
    virtual std::string FirstText() const = 0;
    virtual std::string SecondText() const = 0;
    virtual void SetTexts(const std::string& first, const std::string& second) = 0;

    virtual void EnableButtons(bool enable) = 0;
    // The grid shows the data source's rows again, every cell on the default background.
    virtual void ShowPairs() = 0;
    // `count` rows were added at the end of the data source: the rows shown keep their place,
    // selection and colours.
    virtual void AddPairRows(int count) = 0;
    virtual void PaintReadCell(int row, int column) = 0;

    // The history list, nothing selected.
    virtual void SetHistoryItems(const std::vector<std::string>& lines) = 0;
    virtual int SelectedHistoryLine() const = 0;  // -1 for none
    // "คุณต้องการลบการประวัตินี้หรือไม่?": true on Yes.
    virtual bool ConfirmDelete() = 0;

    // A long step runs (busy cursor); the status line says what the window is doing.
    virtual void SetBusy(bool busy) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
};

}  // namespace pv::ui::compare
