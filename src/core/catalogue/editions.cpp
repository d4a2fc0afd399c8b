#include "catalogue/editions.h"

#include <stdexcept>

#include "catalogue/constants.h"
#include "read/edition_engines.h"
#include "search/edition_models.h"
#include "search/search_thread.h"

namespace pv {

namespace {
using search::ModelDelegate;
using search::SearchDelegate;

template <typename T>
std::unique_ptr<Engine> MakeEngineOf() {
    return std::make_unique<T>();
}

// A search model with its edition's volumes, indices 0 .. volumes - 1.
template <typename T>
std::unique_ptr<search::Model> MakeSearchModelOf(std::weak_ptr<ModelDelegate> delegate) {
    auto model = std::make_unique<T>(std::move(delegate));
    int count = EditionOf(model->Code()).volumes;
    model->Volumes.clear();
    for (int i = 0; i < count; ++i) model->Volumes.push_back(i);
    return model;
}

template <typename T>
std::unique_ptr<search::SearchThread> MakeSearchThreadOf(std::string keywords, std::vector<int> volumes,
                                                         std::weak_ptr<SearchDelegate> delegate, bool buddhawaj) {
    return std::make_unique<T>(std::move(keywords), std::move(volumes), std::move(delegate), buddhawaj);
}

constexpr std::array<int, 3> CANON = {8, 33, 45};
constexpr std::array<int, 3> NONE = {0, 0, 0};
}  // namespace

const std::vector<Edition>& Editions() {
    using namespace search;
    static const std::vector<Edition> editions = {
        {{THAI_ROYAL_CODE, THAI_ROYAL_DB, "main", {"volume", "page", "items", "content"}, "volume", ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<ThaiRoyalEngine>,
         MakeSearchModelOf<ThaiRoyalSearchModel>,
         MakeSearchThreadOf<ThaiRoyalSearchThread>},
        {{PALI_SIAM_CODE, PALI_SIAM_DB, "main", {"_id", "volume", "page", "items", "content"}, "volume", ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<PaliSiamEngine>,
         MakeSearchModelOf<PaliSiamSearchModel>,
         MakeSearchThreadOf<PaliSiamSearchThread>},
        {{PALI_SIAM_NEW_CODE,
          PALI_SIAM_NEW_DB,
          "main",
          {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"},
          "volume",
          ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<PaliSiamNewEngine>,
         MakeSearchModelOf<PaliSiamNewSearchModel>,
         MakeSearchThreadOf<PaliSiamNewSearchThread>},
        // The book list counts the 25 volumes of the discourses first; the search page keeps the
        // canon's sections.
        {{THAI_DORVAN_CODE,
          THAI_DORVAN_DB,
          "main",
          {"_id", "volume", "page", "items", "content", "buddhawaj", "display"},
          "volume",
          ""},
         33,
         {25, 33, 33},
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<ThaiDorvanEngine>,
         MakeSearchModelOf<ThaiDorvanSearchModel>,
         MakeSearchThreadOf<ThaiDorvanSearchThread>},
        {{THAI_MAHAMAKUT_CODE,
          THAI_MAHAMAKUT_DB,
          "main",
          {"volume", "volume_orig", "page", "items", "content"},
          "volume",
          ""},
         91,
         {10, 74, 91},
         {10, 74, 91},
         SECTION_COLOURS,
         MakeEngineOf<ThaiMahaMakutEngine>,
         MakeSearchModelOf<ThaiMahaMakutSearchModel>,
         MakeSearchThreadOf<ThaiMahaMakutSearchThread>},
        {{THAI_MAHACHULA_CODE,
          THAI_MAHACHULA_DB,
          "main",
          {"_id", "volume", "page", "items", "header", "footer", "display", "content"},
          "volume",
          ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<ThaiMahaChulaEngine>,
         MakeSearchModelOf<ThaiMahaChulaSearchModel>,
         MakeSearchThreadOf<ThaiMahaChulaSearchThread>},
        {{THAI_MAHACHULA2_CODE,
          THAI_MAHACHULA2_DB,
          "main",
          {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"},
          "volume",
          ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<ThaiMahaChula2Engine>,
         MakeSearchModelOf<ThaiMahaChula2SearchModel>,
         MakeSearchThreadOf<ThaiMahaChula2SearchThread>},
        {{THAI_SUPREME_CODE,
          THAI_SUPREME_DB,
          "main",
          {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"},
          "volume",
          ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<ThaiSupremeEngine>,
         MakeSearchModelOf<ThaiSupremeSearchModel>,
         MakeSearchThreadOf<ThaiSupremeSearchThread>},
        {{PALI_MAHACHULA_CODE,
          PALI_MAHACHULA_DB,
          "main",
          {"_id", "volume", "page", "items", "content", "footer", "display"},
          "volume",
          ""},
         45,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<PaliMahaChulaEngine>,
         MakeSearchModelOf<PaliMahaChulaSearchModel>,
         MakeSearchThreadOf<PaliMahaChulaSearchThread>},
        {{THAI_POCKET_BOOK_CODE,
          THAI_POCKET_BOOK_DB,
          "main",
          {"_id", "volume", "page", "content", "buddhawaj", "display"},
          "volume",
          ""},
         20,
         {20, 20, 20},
         NONE,
         SECTION_COLOURS,
         MakeEngineOf<ThaiPocketBookEngine>,
         MakeSearchModelOf<ThaiPocketBookSearchModel>,
         MakeSearchThreadOf<ThaiPocketBookSearchThread>},
        {{THAI_VINAYA_CODE,
          THAI_VINAYA_DB,
          "main",
          {"_id", "volume", "page", "content", "buddhawaj", "display"},
          "volume",
          ""},
         11,
         {11, 11, 11},
         NONE,
         SECTION_COLOURS,
         MakeEngineOf<ThaiVinayaEngine>,
         MakeSearchModelOf<ThaiVinayaSearchModel>,
         MakeSearchThreadOf<ThaiVinayaSearchThread>},
        {{THAI_FIVE_BOOKS_CODE, THAI_FIVE_BOOKS_DB, "speech", {"book", "page", "label", "content"}, "book", ""},
         5,
         CANON,
         NONE,
         SECTION_COLOURS,
         MakeEngineOf<ThaiFiveBooksEngine>,
         MakeSearchModelOf<ThaiFiveBooksSearchModel>,
         MakeSearchThreadOf<ThaiFiveBooksSearchThread>},
        {{ROMAN_SCRIPT_CODE, ROMAN_SCRIPT_DB, "main", {"_id", "volume", "page", "items", "content"}, "volume", ""},
         61,
         {5, 48, 61},
         {5, 48, 61},
         SECTION_COLOURS,
         MakeEngineOf<RomanScriptEngine>,
         MakeSearchModelOf<RomanScriptSearchModel>,
         MakeSearchThreadOf<RomanScriptSearchThread>,
         true},
        {{THAI_SCRIPT_CODE, THAI_SCRIPT_DB, "main", {"_id", "volume", "page", "items", "content"}, "volume", ""},
         0,
         CANON,
         CANON,
         SECTION_COLOURS,
         MakeEngineOf<ThaiScriptEngine>,
         nullptr,
         nullptr},
    };
    return editions;
}

const Edition* FindEdition(std::string_view code) {
    for (const auto& edition : Editions())
        if (code == edition.Code()) return &edition;
    return nullptr;
}

const Edition& EditionOf(std::string_view code) {
    if (const Edition* edition = FindEdition(code)) return *edition;
    throw std::out_of_range("no edition " + std::string(code));
}

}  // namespace pv
