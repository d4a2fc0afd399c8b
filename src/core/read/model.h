// The read model: the one object through which the program reads the editions. It holds the
// current edition code and forwards each page operation to that edition's engine.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/read/engine.h"

namespace pv::read {

class Model {
public:
    // Builds the engine of the code (or panel key); throws std::invalid_argument naming an
    // unknown code and EngineError when its database cannot be opened.
    explicit Model(const std::string& code);

    const std::string& Code() const { return code_; }
    // Makes the code (the part of a panel key before its colon) current with a fresh engine.
    void SetCode(const std::string& codeOrKey);

    bool HasPdf() const;
    std::string GetTitle(std::optional<int> volume = std::nullopt) const;
    std::pair<std::string, std::string> GetTitles(int volume, std::optional<int> section = std::nullopt) const;
    // The page text, or empty text when the edition has no such page.
    std::string GetPage(int volume, int page);
    std::string GetFormatter(int volume, int page);
    std::vector<int> GetItems(int volume, int page);
    // The first item that begins on a page (not carried over from the page before), else the one
    // carried over; 0 when the page has none.
    int FirstItemBeginningOn(int volume, int page);
    int GetSection(int volume, int page);
    SubItem GetSubItem(int volume, int page, int item);
    int GetTotalPages(int volume);
    int GetFirstPageNumber(int volume) const;
    std::vector<std::string> GetBookListItems() const;
    std::vector<std::string> GetCompareChoices() const;
    int GetComparingVolume(int volume, int page);
    int ConvertItemToPage(int volume, int item, int sub, bool checked = false);
    int ConvertVolume(int volume, int item, int sub);
    std::string ConvertSpecialCharacters(const std::string& text) const;
    PivotPosition ConvertToPivot(int volume, int page, int item);
    VolumeAndPage ConvertFromPivot(int volume, int item, int sub);
    bool CanSelectComparingItem() const;

    Engine& CurrentEngine() const { return *engines_.at(code_); }

private:
    std::string code_;
    std::map<std::string, std::unique_ptr<Engine>> engines_;
};

}  // namespace pv::read
