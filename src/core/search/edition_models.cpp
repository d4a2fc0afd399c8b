#include "search/edition_models.h"

#include "catalogue/catalogue.h"
#include "catalogue/editions.h"
#include "catalogue/i18n.h"
#include "search/highlighter.h"
#include "utils/thai_text.h"

namespace pv::search {

namespace {
std::string Fill(const std::string& pattern, const std::string& value) {
    auto at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.substr(0, at) + value + pattern.substr(at + 2);
}
}  // namespace

std::string ThaiRoyalSearchModel::NotFound(const std::string& text) const {
    return "<div align=\"center\"><h2>" + Fill(text, EscapeHtml(TypedKeywords())) + "</h2></div>";
}

std::string ThaiRoyalSearchModel::NotFoundMessage() const { return NotFound(NotFoundText()); }
std::string ThaiRoyalSearchModel::NotFoundText() const { return Tr("Not found %s in Thai Royal"); }

// pali, palinew: the search runs on the standard letters; keywords shown in Pali forms.
std::string PaliSiamSearchModel::Keywords() const { return ConvertToPaliSearch(TypedKeywords()); }
std::string PaliSiamSearchModel::ConvertSpecialCharacters(const std::string& text) const {
    return ConvertToPaliSearch(text, true);
}
std::unique_ptr<SearchThread> PaliSiamSearchModel::CreateSearchThread(const std::string& keywords,
                                                                      std::vector<int> volumes, bool) {
    return MakeSearchThread(Code(), ConvertToThaiSearch(keywords, true), std::move(volumes), Delegate, false);
}
std::shared_ptr<DisplayThread> PaliSiamSearchModel::CreateDisplayThread(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(Results.begin() + mark.first, Results.begin() + mark.second);
    return std::make_shared<PaliSiamDisplayThread>(std::move(range), TypedKeywords(), Delegate, mark, current, Cache());
}
std::string PaliSiamSearchModel::GetBookName(int volume) const { return Cat().tables.BookName("pali", volume); }
std::string PaliSiamSearchModel::NotFoundText() const { return Tr("Not found %s in Pali Siam"); }

std::unique_ptr<SearchThread> ThaiDorvanSearchModel::CreateSearchThread(const std::string& keywords,
                                                                        std::vector<int> volumes, bool buddhawaj) {
    return MakeSearchThread(Code(), keywords, std::move(volumes), Delegate, buddhawaj);
}
std::string ThaiDorvanSearchModel::NotFoundText() const { return Tr("Not found %s in Buddhawajana Pitaka"); }
std::string ThaiDorvanSearchModel::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". พุทธวจนปิฎก เล่มที่ " + ArabicToThai(volume) + " " + Tr("Page") + " " + ArabicToThai(page);
}

std::string ThaiMahaMakutSearchModel::NotFoundText() const { return Tr("Not found %s in Thai MahaMakut"); }

std::string ThaiMahaChulaSearchModel::NotFoundText() const { return Tr("Not found %s in Thai MahaChula"); }
std::string ThaiMahaChula2SearchModel::GetBookName(int volume) const { return Cat().tables.BookName("thaimc", volume); }

std::string ThaiSupremeSearchModel::NotFoundText() const {
    return "ไม่พบ %s ในพระไตรปิฎก (ภาษาไทย ฉบับเฉลิมพระเกียรติ ๒๕๔๙)";
}

std::shared_ptr<DisplayThread> PaliMahaChulaSearchModel::CreateDisplayThread(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(Results.begin() + mark.first, Results.begin() + mark.second);
    return std::make_shared<PaliMahaChulaDisplayThread>(std::move(range), TypedKeywords(), Delegate, mark, current,
                                                        Cache());
}
std::string PaliMahaChulaSearchModel::GetBookName(int volume) const { return Cat().tables.BookName("pali", volume); }
std::string PaliMahaChulaSearchModel::NotFoundText() const { return Tr("Not found %s in Pali MahaChula"); }

std::string ScriptSearchModel::GetBookName(int volume) const {
    const auto& titles = Cat().tables.RomanScriptTitles();
    auto it = titles.find(volume);
    return it == titles.end() ? std::string() : it->second[1];
}
std::string RomanScriptSearchModel::NotFoundText() const { return Tr("Not found %s in Tipitaka Roman Script"); }

std::shared_ptr<DisplayThread> BookSearchModel::CreateDisplayThread(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(Results.begin() + mark.first, Results.begin() + mark.second);
    return std::make_shared<BookDisplayThread>(std::move(range), TypedKeywords(), Delegate, mark, current, Cache());
}
std::string BookSearchModel::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". " + EscapeHtml(GetBookName(volume)) + " " + Tr("Page") + " " + ArabicToThai(page);
}

std::unique_ptr<SearchThread> ThaiPocketBookSearchModel::CreateSearchThread(const std::string& keywords,
                                                                            std::vector<int> volumes, bool buddhawaj) {
    return MakeSearchThread(Code(), keywords, std::move(volumes), Delegate, buddhawaj);
}
std::string ThaiPocketBookSearchModel::NotFoundText() const { return Tr("Not found %s in Thai Pocket Book"); }

std::unique_ptr<SearchThread> ThaiVinayaSearchModel::CreateSearchThread(const std::string& keywords,
                                                                        std::vector<int> volumes, bool buddhawaj) {
    return MakeSearchThread(Code(), keywords, std::move(volumes), Delegate, buddhawaj);
}
std::string ThaiVinayaSearchModel::NotFoundText() const { return "ไม่พบ %s ในหนังสืออริยวินัย"; }

std::string ThaiFiveBooksSearchModel::GetBookName(int volume) const {
    return volume >= 1 && volume <= 5 ? FIVE_BOOKS_NAMES[std::size_t(volume - 1)] : std::string();
}
std::string ThaiFiveBooksSearchModel::NotFoundText() const { return Tr("Not found %s in Thai Five Books"); }

std::unique_ptr<Model> SearchModelCreator::Create(std::weak_ptr<ModelDelegate> delegate, int index) {
    return CreateForCode(std::move(delegate), Cat().CodeOfLangPosition(index));
}

std::unique_ptr<Model> SearchModelCreator::CreateForCode(std::weak_ptr<ModelDelegate> d, const std::string& code) {
    const Edition* edition = FindEdition(code);
    if (!edition || !edition->makeSearchModel) return nullptr;
    return edition->makeSearchModel(std::move(d));
}

}  // namespace pv::search
