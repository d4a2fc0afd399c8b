#include "search/edition_models.h"

#include "catalogue/catalogue.h"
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

ThaiRoyalSearchModel::ThaiRoyalSearchModel(std::weak_ptr<ModelDelegate> delegate) : Model(std::move(delegate)) {
    SetVolumeCount(45);
}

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
    return std::make_shared<PaliSiamDisplayThread>(std::move(range), TypedKeywords(), Delegate, mark, current,
                                                   Cache());
}
std::string PaliSiamSearchModel::GetBookName(int volume) const { return Cat().tables.BookName("pali", volume); }
std::string PaliSiamSearchModel::NotFoundText() const { return Tr("Not found %s in Pali Siam"); }

ThaiDorvanSearchModel::ThaiDorvanSearchModel(std::weak_ptr<ModelDelegate> delegate)
    : ThaiRoyalSearchModel(std::move(delegate)) {
    SetVolumeCount(33);
}
std::unique_ptr<SearchThread> ThaiDorvanSearchModel::CreateSearchThread(const std::string& keywords,
                                                                        std::vector<int> volumes, bool buddhawaj) {
    return MakeSearchThread(Code(), keywords, std::move(volumes), Delegate, buddhawaj);
}
std::string ThaiDorvanSearchModel::NotFoundText() const { return Tr("Not found %s in Buddhawajana Pitaka"); }
std::string ThaiDorvanSearchModel::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". พุทธวจนปิฎก เล่มที่ " + ArabicToThai(volume) + " " + Tr("Page") + " " +
           ArabicToThai(page);
}

ThaiMahaMakutSearchModel::ThaiMahaMakutSearchModel(std::weak_ptr<ModelDelegate> delegate)
    : ThaiRoyalSearchModel(std::move(delegate)) {
    SetVolumeCount(91);
}
int ThaiMahaMakutSearchModel::GetSectionBoundary(int position) const {
    return position == 0 ? 10 : position == 1 ? 74 : 91;
}
std::string ThaiMahaMakutSearchModel::NotFoundText() const { return Tr("Not found %s in Thai MahaMakut"); }

std::string ThaiMahaChulaSearchModel::NotFoundText() const { return Tr("Not found %s in Thai MahaChula"); }
std::string ThaiMahaChula2SearchModel::GetBookName(int volume) const {
    return Cat().tables.BookName("thaimc", volume);
}

std::string ThaiSupremeSearchModel::NotFoundText() const {
    return "ไม่พบ %s ในพระไตรปิฎก (ภาษาไทย ฉบับเฉลิมพระเกียรติ ๒๕๔๙)";
}

std::shared_ptr<DisplayThread> PaliMahaChulaSearchModel::CreateDisplayThread(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(Results.begin() + mark.first, Results.begin() + mark.second);
    return std::make_shared<PaliMahaChulaDisplayThread>(std::move(range), TypedKeywords(), Delegate, mark,
                                                        current, Cache());
}
std::string PaliMahaChulaSearchModel::GetBookName(int volume) const {
    return Cat().tables.BookName("pali", volume);
}
std::string PaliMahaChulaSearchModel::NotFoundText() const { return Tr("Not found %s in Pali MahaChula"); }

ScriptSearchModel::ScriptSearchModel(std::weak_ptr<ModelDelegate> delegate)
    : ThaiRoyalSearchModel(std::move(delegate)) {
    SetVolumeCount(61);
}
int ScriptSearchModel::GetSectionBoundary(int position) const { return position == 0 ? 5 : position == 1 ? 48 : 61; }
std::string ScriptSearchModel::GetBookName(int volume) const {
    const auto& titles = Cat().tables.ROMAN_SCRIPT_TITLES;
    auto it = titles.find(volume);
    return it == titles.end() ? std::string() : it->second[1];
}
std::string RomanScriptSearchModel::NotFoundText() const { return Tr("Not found %s in Tipitaka Roman Script"); }

BookSearchModel::BookSearchModel(std::weak_ptr<ModelDelegate> delegate, int volumes)
    : ThaiRoyalSearchModel(std::move(delegate)) {
    SetVolumeCount(volumes);
}
std::shared_ptr<DisplayThread> BookSearchModel::CreateDisplayThread(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(Results.begin() + mark.first, Results.begin() + mark.second);
    return std::make_shared<BookDisplayThread>(std::move(range), TypedKeywords(), Delegate, mark, current, Cache());
}
std::string BookSearchModel::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". " + EscapeHtml(GetBookName(volume)) + " " + Tr("Page") + " " + ArabicToThai(page);
}

std::unique_ptr<SearchThread> ThaiPocketBookSearchModel::CreateSearchThread(const std::string& keywords,
                                                                            std::vector<int> volumes,
                                                                            bool buddhawaj) {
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
    if (code == "thai") return std::make_unique<ThaiRoyalSearchModel>(d);
    if (code == "pali") return std::make_unique<PaliSiamSearchModel>(d);
    if (code == "palinew") return std::make_unique<PaliSiamNewSearchModel>(d);
    if (code == "thaidv") return std::make_unique<ThaiDorvanSearchModel>(d);
    if (code == "thaimm") return std::make_unique<ThaiMahaMakutSearchModel>(d);
    if (code == "thaimc") return std::make_unique<ThaiMahaChulaSearchModel>(d);
    if (code == "thaimc2") return std::make_unique<ThaiMahaChula2SearchModel>(d);
    if (code == "thaims") return std::make_unique<ThaiSupremeSearchModel>(d);
    if (code == "palimc") return std::make_unique<PaliMahaChulaSearchModel>(d);
    if (code == "romanct") return std::make_unique<RomanScriptSearchModel>(d);
    if (code == "thaipb") return std::make_unique<ThaiPocketBookSearchModel>(d);
    if (code == "thaivn") return std::make_unique<ThaiVinayaSearchModel>(d);
    if (code == "thaibt") return std::make_unique<ThaiFiveBooksSearchModel>(d);
    return nullptr;
}

}  // namespace pv::search
