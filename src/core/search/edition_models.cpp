/*
 * Chooses the search model for an edition and holds what the special models do differently: how
 * keywords are converted, how books are named, how result lines read and which excerpt job is
 * made. Create turns a list position into a code and CreateForCode picks the class, first from a
 * table of codes, then by the edition's properties. The excerpt overrides here differ only in the
 * job class they make; each hands its job a copy of one range of the results.
 */
#include "core/search/edition_models.h"

#include <map>
#include <string_view>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/i18n.h"
#include "core/search/highlighter.h"
#include "core/utils/thai_text.h"

namespace pv::search {

std::string PaliSiamSearchModel::Keywords() const { return ConvertToPaliSearch(TypedKeywords()); }
std::string PaliSiamSearchModel::ConvertSpecialCharacters(const std::string& text) const {
    return ConvertToPaliSearch(text, true);
}
// The caller's flag is left unnamed because it has no effect here: the job is made with false in
// its place. The keywords pass through ConvertToThaiSearch before the job sees them.
std::unique_ptr<SearchJob> PaliSiamSearchModel::CreateSearchJob(const std::string& keywords, std::vector<int> volumes,
                                                                bool) {
    return MakeSearchJob(Code(), ConvertToThaiSearch(keywords, true), std::move(volumes), delegate, false);
}
std::shared_ptr<ExcerptJob> PaliSiamSearchModel::CreateExcerptJob(std::pair<int, int> mark, int current) {
    // The mark is end-exclusive: (10, 20) copies the records 10 to 19. Both ends must lie within
    // the results, as the iterators are not checked. The job gets a vector of its own, so later
    // changes to the results list do not move its range.
    std::vector<ResultRecord> range(results.begin() + mark.first, results.begin() + mark.second);
    return std::make_shared<PaliSiamExcerptJob>(std::move(range), MarkedKeywords(), delegate, mark, current, Cache());
}

std::string ThaiDorvanSearchModel::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". พุทธวจนปิฎก เล่มที่ " + ArabicToThai(volume) + " " + Tr("Page") + " " + ArabicToThai(page);
}

std::shared_ptr<ExcerptJob> PaliMahaChulaSearchModel::CreateExcerptJob(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(results.begin() + mark.first, results.begin() + mark.second);
    return std::make_shared<PaliMahaChulaExcerptJob>(std::move(range), MarkedKeywords(), delegate, mark, current,
                                                     Cache());
}

// A volume without an entry in the table gives an empty name.
std::string ScriptSearchModel::GetBookName(int volume) const {
    const auto& titles = Cat().tables.RomanScriptTitles();
    auto it = titles.find(volume);
    return it == titles.end() ? std::string() : it->second[1];
}

OwnBooksSearchModel::OwnBooksSearchModel(const std::string& code, std::weak_ptr<ModelDelegate> delegate,
                                         const UserDataPaths& user)
    : Model(code, std::move(delegate), user) {
    // Without names (an older or damaged database) the lines fall back to volume numbers; the
    // reading window names what is wrong with the database when it is opened.
    try {
        SQLite::Database db(Cat().DatabasePath(EditionOf(code).layout.file).string(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT volume, name FROM volume_name ORDER BY volume");
        while (q.executeStep()) {
            int volume = q.getColumn(0).getInt();
            // Volume v is kept at index v - 1, so a number below 1 would have no place in the
            // list.
            if (volume < 1) continue;
            // The list grows to the highest volume read and gaps stay empty: with volumes 1 and 3
            // it has 3 places, and volume 2 has an empty name.
            if (names_.size() < std::size_t(volume)) names_.resize(std::size_t(volume));
            names_[std::size_t(volume - 1)] = q.getColumn(1).getString();
        }
    } catch (const std::exception&) {
        // A failure halfway drops the names already read, so the result lines do not mix names
        // with volume numbers.
        names_.clear();
    }
}

std::string OwnBooksSearchModel::GetBookName(int volume) const {
    if (volume < 1 || volume > int(names_.size())) return {};
    return names_[std::size_t(volume - 1)];
}

std::string OwnBooksSearchModel::GetEntry(int n, int volume, int page) const {
    std::string name = GetBookName(volume);
    // An empty name covers both a volume outside the list and a gap in it; the general line is
    // used for either.
    if (name.empty()) return Model::GetEntry(n, volume, page);
    // The name is escaped so that a "<" or "&" in it shows as text and is not read as HTML.
    return ArabicToThai(n) + ". " + EscapeHtml(name) + " " + Tr("Page") + " " + ArabicToThai(page);
}

std::shared_ptr<ExcerptJob> BookSearchModel::CreateExcerptJob(std::pair<int, int> mark, int current) {
    std::vector<ResultRecord> range(results.begin() + mark.first, results.begin() + mark.second);
    return std::make_shared<BookExcerptJob>(std::move(range), MarkedKeywords(), delegate, mark, current, Cache());
}
std::string BookSearchModel::GetEntry(int n, int volume, int page) const {
    return ArabicToThai(n) + ". " + EscapeHtml(GetBookName(volume)) + " " + Tr("Page") + " " + ArabicToThai(page);
}

std::string ThaiFiveBooksSearchModel::GetBookName(int volume) const {
    // The range check keeps the index within 0 to 4: volume 5 reads the last name, while 0 or 6
    // gives an empty one.
    return volume >= 1 && volume <= 5 ? FIVE_BOOKS_NAMES[std::size_t(volume - 1)] : std::string();
}

namespace {
using Factory = std::unique_ptr<Model> (*)(const std::string&, std::weak_ptr<ModelDelegate>, const UserDataPaths&);

// Each instance has the same signature whatever the model class, which lets the table below hold
// plain function pointers.
template <typename T>
std::unique_ptr<Model> Make(const std::string& code, std::weak_ptr<ModelDelegate> delegate, const UserDataPaths& user) {
    return std::make_unique<T>(code, std::move(delegate), user);
}

// The editions whose search has behaviour of its own. The others take the general model, or
// the book model when their result pages have no sections.
const std::map<std::string_view, Factory>& OwnModels() {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program; a key made from a temporary string would dangle.
    static const std::map<std::string_view, Factory> MODELS = {
        {"pali", Make<PaliSiamSearchModel>},     {"palinew", Make<PaliSiamSearchModel>},
        {"thaidv", Make<ThaiDorvanSearchModel>}, {"palimc", Make<PaliMahaChulaSearchModel>},
        {"romanct", Make<ScriptSearchModel>},    {"thaibt", Make<ThaiFiveBooksSearchModel>},
    };
    return MODELS;
}
}  // namespace

std::unique_ptr<Model> SearchModelCreator::Create(std::weak_ptr<ModelDelegate> delegate, int index,
                                                  const UserDataPaths& user) {
    return CreateForCode(std::move(delegate), Cat().CodeOfLangPosition(index), user);
}

// Gives null for an unknown code or an edition that is not searched, so callers must test the
// result.
std::unique_ptr<Model> SearchModelCreator::CreateForCode(std::weak_ptr<ModelDelegate> d, const std::string& code,
                                                         const UserDataPaths& user) {
    const Edition* edition = FindEdition(code);
    if (!edition || !edition->Searched()) return nullptr;
    // The table comes first, so a code listed there gets its own class whatever its other
    // properties say. The delegate is moved in several branches, but each of them returns at once,
    // so it is moved only once per call.
    if (auto own = OwnModels().find(code); own != OwnModels().end()) return own->second(code, std::move(d), user);
    // An edition from its own source that sets bookNamesOf does not stop here; like the rest, it
    // is decided by whether it has search sections.
    if (edition->FromOwnSource() && !edition->bookNamesOf) return Make<OwnBooksSearchModel>(code, std::move(d), user);
    return edition->HasSearchSections() ? Make<Model>(code, std::move(d), user)
                                        : Make<BookSearchModel>(code, std::move(d), user);
}

}  // namespace pv::search
