/*
 * Answers page questions through the engine of the current edition code, kept in a map with one
 * engine per code. The constructor goes through SetCode, so CurrentEngine finds an entry from the
 * first call on. SetCode replaces the engine of the code it is given, while engines of codes used
 * earlier stay in the map. Most methods hand their arguments straight to the engine; GetTitles
 * joins two answers, and FirstItemBeginningOn compares the items of two pages.
 */
#include "core/read/model.h"

#include <algorithm>

#include "core/read/edition_engines.h"

namespace pv::read {

Model::Model(const std::string& code) { SetCode(code); }

void Model::SetCode(const std::string& codeOrKey) {
    // Without a colon, find gives npos and substr keeps the whole text: "thai:2" and "thai" both
    // become "thai".
    std::string code = codeOrKey.substr(0, codeOrKey.find(':'));
    // A fresh engine on every write, so a database patched meanwhile is read from now on.
    auto engine = MakeEngine(code);
    // The members change only after MakeEngine has returned, so when it throws, the old code and
    // engine stay current. Storing the new engine destroys the earlier one of the same code, and
    // references to that one from CurrentEngine end here.
    code_ = code;
    engines_[code] = std::move(engine);
}

bool Model::HasPdf() const { return CurrentEngine().HasPdf(); }

std::string Model::GetTitle(std::optional<int> volume) const { return CurrentEngine().GetTitle(volume); }

std::pair<std::string, std::string> Model::GetTitles(int volume, std::optional<int> section) const {
    return {CurrentEngine().GetTitle(volume), CurrentEngine().GetSubtitle(volume, section)};
}

std::string Model::GetPage(int volume, int page) { return CurrentEngine().GetPage(volume, page).value_or(""); }

std::string Model::GetFormatter(int volume, int page) { return CurrentEngine().GetFormatter(volume, page); }
std::vector<int> Model::GetItems(int volume, int page) { return CurrentEngine().GetItems(volume, page); }
// With items 5 and 6 here and 4 and 5 on the page before, 5 is carried over and 6 is returned.
// With 5 alone here, the loop finds nothing new and 5 is returned.
int Model::FirstItemBeginningOn(int volume, int page) {
    auto items = GetItems(volume, page);
    if (items.empty()) return 0;
    // Page 1 has no page to compare with, so its first item counts as beginning there.
    auto before = page > 1 ? GetItems(volume, page - 1) : std::vector<int>{};
    for (int item : items)
        if (std::find(before.begin(), before.end(), item) == before.end()) return item;
    return items.front();
}
int Model::GetSection(int volume, int page) { return CurrentEngine().GetSection(volume, page); }
SubItem Model::GetSubItem(int volume, int page, int item) { return CurrentEngine().GetSubItem(volume, page, item); }
int Model::GetTotalPages(int volume) { return CurrentEngine().GetTotalPages(volume); }
int Model::GetFirstPageNumber(int volume) const { return CurrentEngine().GetFirstPageNumber(volume); }
std::vector<std::string> Model::GetBookListItems() const { return CurrentEngine().GetBookListItems(); }
std::vector<std::string> Model::GetCompareChoices() const { return CurrentEngine().GetCompareChoices(); }
int Model::GetComparingVolume(int volume, int page) { return CurrentEngine().GetComparingVolume(volume, page); }
int Model::ConvertItemToPage(int volume, int item, int sub, bool checked) {
    return CurrentEngine().ConvertItemToPage(volume, item, sub, checked);
}
int Model::ConvertVolume(int volume, int item, int sub) { return CurrentEngine().ConvertVolume(volume, item, sub); }
std::string Model::ConvertSpecialCharacters(const std::string& text) const {
    return CurrentEngine().ConvertSpecialCharacters(text);
}
PivotPosition Model::ConvertToPivot(int volume, int page, int item) {
    return CurrentEngine().ConvertToPivot(volume, page, item);
}
VolumeAndPage Model::ConvertFromPivot(int volume, int item, int sub) {
    return CurrentEngine().ConvertFromPivot(volume, item, sub);
}
bool Model::CanSelectComparingItem() const { return CurrentEngine().CanSelectComparingItem(); }

}  // namespace pv::read
