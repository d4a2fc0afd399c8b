/*
 * Holds the edition table as one function-local static and answers lookups in it by code, database
 * file, root edition or pivot flag, scanning the rows in order and handing out pointers or
 * references into the table itself. At program start the namespace-scope constants are derived
 * from the same rows: first CODES, arranged by code index and checked for gaps and clashes, then
 * the choice orders as indices into CODES, then the display names read back through those indices,
 * and last the two backup number maps. Each step relies on the ones before it, so the definitions
 * have to stay in that sequence. Nothing changes the table once it is built.
 */
#include "core/catalogue/editions.h"

#include <stdexcept>

namespace pv {

// Building the table inside the function means it exists at the first call, even when that call
// comes from the initializer of a namespace-scope constant such as CODES. Callers may keep
// pointers and references to rows because the vector is const and never grows.
const std::vector<Edition>& Editions() {
    // Row order is what OrderOf, TranslationsOf and the lookups see, while codeIndex fixes the
    // place in CODES; moving a row therefore reorders the choices but leaves the indices alone.
    // Offered rows must use the indices 0, 1, 2 and so on without gap or repeat: they now run from
    // 0 to 18, so the next offered edition takes 19. Designated initializers must follow the order
    // in which Edition and DatabaseLayout declare their fields, and a field left out keeps its
    // default from there, for example codeIndex -1 or the sections {8, 33, 45}.
    static const std::vector<Edition> EDITIONS = {
        {
            .layout = {.code = "thai",
                       .file = "thai.sqlite",
                       .table = "main",
                       .columns = {"volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "ไทย (ฉบับหลวง)",
            .shortName = "ฉบับหลวง",
            .translation = true,
            .codeIndex = 0,
            .compared = true,
            .patchIndex = 0,
            .volumes = 45,
            .notFoundText = "Not found %s in Thai Royal",
            .iosNumber = 1,
            .androidNumber = 0,
        },
        {
            .layout = {.code = "pali",
                       .file = "pali.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "บาลี (สยามรัฐ พ.ศ.๒๕๓๘)",
            .shortName = "สยามรัฐ ๒๕๓๘",
            .codeIndex = 1,
            .compared = true,
            .patchIndex = 11,
            .volumes = 45,
            .notFoundText = "Not found %s in Pali Siam",
            .paliText = true,
            .pivot = true,
            .iosNumber = 2,
            .androidNumber = 1,
        },
        {
            .layout = {.code = "palinew",
                       .file = "palinew.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"},
                       .volumeColumn = "volume"},
            .displayName = "บาลี (สยามรัฐ พ.ศ.๒๔๗๐)",
            .shortName = "สยามรัฐ ๒๔๗๐",
            .codeIndex = 11,
            .compared = true,
            .patchIndex = 12,
            .volumes = 45,
            .notFoundText = "Not found %s in Pali Siam",
            .bookNamesOf = "pali",
            .paliText = true,
        },
        {
            .layout = {.code = "thaidv",
                       .file = "thaidv.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content", "buddhawaj", "display"},
                       .volumeColumn = "volume"},
            .displayName = "พุทธวจนปิฎก ๓๓ เล่ม",
            .shortName = "พุทธวจนปิฎก ๓๓ เล่ม",
            .translation = true,
            .codeIndex = 2,
            .compared = true,
            .patchIndex = 6,
            .volumes = 33,
            // The book list counts the 25 volumes of the discourses first; the search page keeps
            // the canon's sections.
            .sections = {25, 33, 33},
            .notFoundText = "Not found %s in Buddhawajana Pitaka",
            .buddhawaj = true,
            .iosNumber = 6,
            .androidNumber = 5,
        },
        {
            .layout = {.code = "thaimm",
                       .file = "thaimm.sqlite",
                       .table = "main",
                       .columns = {"volume", "volume_orig", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "ไทย (มหามกุฏฯ)",
            .shortName = "มหามกุฏ",
            .translation = true,
            .codeIndex = 3,
            .compared = true,
            .patchIndex = 3,
            .volumes = 91,
            .sections = {10, 74, 91},
            .searchSections = {10, 74, 91},
            .notFoundText = "Not found %s in Thai MahaMakut",
            .iosNumber = 3,
            .androidNumber = 2,
        },
        {
            .layout = {.code = "thaimc",
                       .file = "thaimc.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "header", "footer", "display", "content"},
                       .volumeColumn = "volume"},
            .displayName = "ไทย (มหาจุฬาฯ ๑)",
            .shortName = "มหาจุฬา (ไทย ๑)",
            .translation = true,
            .codeIndex = 4,
            .compared = true,
            .patchIndex = 2,
            .volumes = 45,
            .notFoundText = "Not found %s in Thai MahaChula",
            .siamItemChoice = true,
            .iosNumber = 4,
            .androidNumber = 3,
        },
        {
            .layout = {.code = "thaimc2",
                       .file = "thaimc2.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"},
                       .volumeColumn = "volume"},
            .displayName = "ไทย (มหาจุฬาฯ ๒)",
            .shortName = "มหาจุฬา (ไทย ๒)",
            .translation = true,
            .codeIndex = 12,
            .compared = true,
            .volumes = 45,
            .notFoundText = "Not found %s in Thai MahaChula",
            .bookNamesOf = "thaimc",
            .iosNumber = 12,
        },
        {
            .layout = {.code = "thaims",
                       .file = "thaims.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"},
                       .volumeColumn = "volume"},
            .displayName = "ไทย (เฉลิมพระเกียรติ ๒๕๔๙)",
            .shortName = "เฉลิมพระเกียรติ ๒๕๔๙",
            .translation = true,
            .codeIndex = 9,
            .compared = true,
            .patchIndex = 9,
            .volumes = 45,
            .notFoundText = "ไม่พบ %s ในพระไตรปิฎก (ภาษาไทย ฉบับเฉลิมพระเกียรติ ๒๕๔๙)",
            .siamItemChoice = true,
            .iosNumber = 10,
        },
        {
            .layout = {.code = "palimc",
                       .file = "palimc.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content", "footer", "display"},
                       .volumeColumn = "volume"},
            .displayName = "บาลี (มหาจุฬาฯ)",
            .shortName = "มหาจุฬา (บาลี)",
            .codeIndex = 8,
            .compared = true,
            .patchIndex = 8,
            .volumes = 45,
            .notFoundText = "Not found %s in Pali MahaChula",
            .bookNamesOf = "pali",
            .paliText = true,
            .iosNumber = 9,
            .androidNumber = 8,
        },
        {
            .layout = {.code = "thaipb",
                       .file = "thaipb.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "content", "buddhawaj", "display"},
                       .volumeColumn = "volume"},
            .displayName = "พุทธวจน หมวดธรรม",
            .shortName = "หมวดธรรม",
            .translation = true,
            .codeIndex = 5,
            .patchIndex = 7,
            .volumes = 20,
            .sections = {20, 20, 20},
            .searchSections = NO_SECTIONS,
            .notFoundText = "Not found %s in Thai Pocket Book",
            .buddhawaj = true,
            .bookList = BookListForm::AsWritten,
            .withReferences = true,
            .iosNumber = 7,
            .androidNumber = 6,
        },
        {
            .layout = {.code = "thaibt",
                       .file = "thaibt.sqlite",
                       .table = "speech",
                       .columns = {"book", "page", "label", "content"},
                       .volumeColumn = "book"},
            .displayName = "ชุดจากพระโอษฐ์ ๕ เล่ม",
            .shortName = "จากพระโอษฐ์",
            .translation = true,
            .codeIndex = 6,
            .patchIndex = 1,
            .volumes = 5,
            .searchSections = NO_SECTIONS,
            .notFoundText = "Not found %s in Thai Five Books",
            .searchForm = SearchForm::BookTerms,
            .bookList = BookListForm::FiveBooksTree,
            .withReferences = true,
            .itemJump = false,
            .compareChoice = false,
            .iosNumber = 5,
            .androidNumber = 4,
        },
        {
            .layout = {.code = "thaivn",
                       .file = "thaivn.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "content", "buddhawaj", "display"},
                       .volumeColumn = "volume"},
            .displayName = "อริยวินัย",
            .shortName = "อริยวินัย",
            .translation = true,
            .codeIndex = 10,
            .patchIndex = 10,
            .volumes = 11,
            .sections = {11, 11, 11},
            .searchSections = NO_SECTIONS,
            .notFoundText = "ไม่พบ %s ในหนังสืออริยวินัย",
            .buddhawaj = true,
            .iosNumber = 11,
            .androidNumber = 9,
        },
        {
            .layout = {.code = "romanct",
                       .file = "romanct.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "Roman Script",
            .shortName = "roman",
            .codeIndex = 7,
            .compared = true,
            .patchIndex = 5,
            .volumes = 61,
            .sections = {5, 48, 61},
            .searchSections = {5, 48, 61},
            .notFoundText = "Not found %s in Tipitaka Roman Script",
            .romanScript = true,
            .paliText = true,
            .bookList = BookListForm::AsWritten,
            .iosNumber = 8,
            .androidNumber = 7,
        },
        // The commentaries (aṭṭhakathā) in Thai script, built from their own source, one volume per book, read
        // beside the root text they explain.
        {
            .layout = {.code = "attha",
                       .file = "attha.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "อรรถกถา (อักษรไทย)",
            .shortName = "อรรถกถา",
            .codeIndex = 13,
            .volumes = 50,
            .sections = {6, 41, 50},
            .searchSections = {6, 41, 50},
            .notFoundText = "Not found %s in Atthakatha",
            .paliText = true,
            .bookList = BookListForm::AsWritten,
            .itemJump = false,
            .compareChoice = false,
            .source = "cst-commentary",
            .commentaryOf = "pali",
            .commentaryLevel = 1,
        },
        // The commentaries (aṭṭhakathā) in Roman script, built from their own source, one volume per book, read
        // beside the root text they explain.
        {
            .layout = {.code = "attharoman",
                       .file = "attharoman.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "อรรถกถา (อักษรโรมัน)",
            .shortName = "อรรถกถา (โรมัน)",
            .codeIndex = 14,
            .volumes = 50,
            .sections = {6, 41, 50},
            .searchSections = {6, 41, 50},
            .notFoundText = "Not found %s in Atthakatha (Roman)",
            .romanScript = true,
            .paliText = true,
            .bookList = BookListForm::AsWritten,
            .itemJump = false,
            .compareChoice = false,
            .source = "cst-commentary",
            .commentaryOf = "romanct",
            .commentaryLevel = 1,
        },
        // The commentaries (ṭīkā) in Thai script, built from their own source, one volume per book, read
        // beside the root text they explain.
        {
            .layout = {.code = "tika",
                       .file = "tika.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "ฎีกา (อักษรไทย)",
            .shortName = "ฎีกา",
            .codeIndex = 15,
            .volumes = 47,
            .sections = {18, 40, 47},
            .searchSections = {18, 40, 47},
            .notFoundText = "Not found %s in Tika",
            .paliText = true,
            .bookList = BookListForm::AsWritten,
            .itemJump = false,
            .compareChoice = false,
            .source = "cst-commentary",
            .commentaryOf = "pali",
            .commentaryLevel = 2,
        },
        // The commentaries (ṭīkā) in Roman script, built from their own source, one volume per book, read
        // beside the root text they explain.
        {
            .layout = {.code = "tikaroman",
                       .file = "tikaroman.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "ฎีกา (อักษรโรมัน)",
            .shortName = "ฎีกา (โรมัน)",
            .codeIndex = 16,
            .volumes = 47,
            .sections = {18, 40, 47},
            .searchSections = {18, 40, 47},
            .notFoundText = "Not found %s in Tika (Roman)",
            .romanScript = true,
            .paliText = true,
            .bookList = BookListForm::AsWritten,
            .itemJump = false,
            .compareChoice = false,
            .source = "cst-commentary",
            .commentaryOf = "romanct",
            .commentaryLevel = 2,
        },
        // SuttaCentral's translations, segment by segment, on the pages of the pivot: a page holds
        // the segments that begin on the pivot's page of the same number.
        {
            .layout = {.code = "english",
                       .file = "english.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "คำแปลภาษาอังกฤษ",
            .shortName = "อังกฤษ (SuttaCentral)",
            .translation = true,
            .codeIndex = 17,
            .volumes = 45,
            .notFoundText = "Not found %s in English (SuttaCentral)",
            .bookNamesOf = "pali",
            .caseless = true,
            .bookList = BookListForm::AsWritten,
            .itemJump = false,
            .compareChoice = false,
            .source = "sc-bilara",
            .translationOf = "pali",
            .language = "en",
        },
        {
            .layout = {.code = "patimokkha",
                       .file = "patimokkha.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .displayName = "ปาติโมกข์ (อ.ชยสาโร)",
            .shortName = "ปาติโมกข์ (ชยสาโร)",
            .translation = true,
            .codeIndex = 18,
            .volumes = 45,
            .notFoundText = "Not found %s in Thai Patimokkha (SuttaCentral)",
            .bookNamesOf = "pali",
            .bookList = BookListForm::AsWritten,
            .itemJump = false,
            .compareChoice = false,
            .source = "sc-bilara",
            .translationOf = "pali",
            .language = "th",
        },
        // Readable beside the Roman script edition, never offered in a choice and not searched.
        {
            .layout = {.code = "thaict",
                       .file = "thaict.sqlite",
                       .table = "main",
                       .columns = {"_id", "volume", "page", "items", "content"},
                       .volumeColumn = "volume"},
            .patchIndex = 4,
            .bookList = BookListForm::ScriptTree,
            .compareChoice = false,
        },
    };
    return EDITIONS;
}

// The match is exact and case-sensitive, and it covers the rows that are not offered too: "thaict"
// is found although it has no display name. An empty or unknown code gives nullptr, which callers
// have to test; EditionOf is the variant that throws instead.
const Edition* FindEdition(std::string_view code) {
    for (const auto& edition : Editions())
        if (code == edition.Code()) return &edition;
    return nullptr;
}

// The table is searched once and the result kept in a static reference, so later calls cost no
// scan. The first row with the flag wins, which is "pali", the one row that sets it.
const Edition& PivotEdition() {
    // The explicit reference return type matters: with a deduced type the lambda would return a
    // copy, and the address of the pivot would no longer equal the address of its row as
    // FindEdition gives it.
    static const Edition& pivot = []() -> const Edition& {
        for (const auto& edition : Editions())
            if (edition.pivot) return edition;
        // If this throws, the static stays uninitialized and the next call runs the search again.
        throw std::logic_error("the edition table has no pivot");
    }();
    return pivot;
}

// Suited to codes that are expected to exist, such as those read from CODES; the reference points
// into the table and stays valid as long as the table does.
const Edition& EditionOf(std::string_view code) {
    if (const Edition* edition = FindEdition(code)) return *edition;
    // The view is copied into a string because a literal and a string_view cannot be joined with
    // +.
    throw std::out_of_range("no edition " + std::string(code));
}

// Finds the first row that names rootCode as its root and has the wanted level. With the present
// rows ("pali", 1) gives "attha", ("pali", 2) gives "tika" and ("romanct", 2) gives "tikaroman",
// while ("thai", 1) gives nullptr. The root code itself is not checked, so an unknown root looks
// the same as one without a commentary.
const Edition* CommentaryOf(std::string_view rootCode, int level) {
    // The null test has to come first: most rows leave commentaryOf null, and comparing a
    // string_view with a null char pointer is undefined behaviour.
    for (const auto& edition : Editions())
        if (edition.commentaryOf && rootCode == edition.commentaryOf && edition.commentaryLevel == level)
            return &edition;
    return nullptr;
}

// Collects pointers into the table, so the rows are not copied. For "pali" the list is "english"
// then "patimokkha"; a root without translations, or an unknown one, gives an empty list.
std::vector<const Edition*> TranslationsOf(std::string_view rootCode) {
    std::vector<const Edition*> list;
    // As in CommentaryOf, the null test guards the string comparison for rows that translate
    // nothing.
    for (const auto& edition : Editions())
        if (edition.translationOf && rootCode == edition.translationOf) list.push_back(&edition);
    return list;
}

// Compares with the bare file name of the layout, so "pali.sqlite" matches but a path that ends in
// it does not; callers strip the directory first.
const Edition* EditionOfDatabase(std::string_view file) {
    for (const auto& edition : Editions())
        if (file == edition.layout.file) return &edition;
    return nullptr;
}

namespace {
// The offered editions by their code index: an edition's index stays where it was first given,
// whatever its place in the table.
std::vector<std::string> OfferedCodes() {
    // The list grows as rows come in, and an empty string marks a slot not yet filled. With the
    // first rows, "thai" and "pali" fill slots 0 and 1, "palinew" at index 11 stretches the list
    // to 12 with slots 2 to 10 empty, and later rows fill those, beginning with "thaidv" at 2.
    std::vector<std::string> codes;
    for (const auto& edition : Editions()) {
        // This must precede the index check, since a row that is not offered may keep codeIndex at
        // -1, as "thaict" does.
        if (!edition.Offered()) continue;
        // Rejecting negatives here keeps the conversion to an unsigned size below from turning -1
        // into a huge index.
        if (edition.codeIndex < 0) throw std::logic_error(std::string("no code index for ") + edition.Code());
        auto at = std::size_t(edition.codeIndex);
        // Resizing only when the index lies past the end keeps entries already placed by earlier
        // rows with higher indices.
        if (codes.size() <= at) codes.resize(at + 1);
        // A filled slot means an earlier row claimed the same index. Without this check the later
        // row would replace the earlier one and its code would vanish from CODES.
        if (!codes[at].empty()) throw std::logic_error(std::string("two editions at code index of ") + edition.Code());
        codes[at] = edition.Code();
    }
    // Gaps can be judged only after the last row, because rows do not come in index order. CODES
    // is initialized from this function at namespace scope, so an exception from any of these
    // checks ends the program at start through std::terminate rather than reaching a handler.
    for (const auto& code : codes)
        if (code.empty()) throw std::logic_error("a code index is not given to any edition");
    return codes;
}

// Indices into CODES of the offered editions that pass `keep`, in table order.
template <typename Keep>
std::vector<int> OrderOf(Keep keep) {
    // The position in the result is the position in the choice, and the value is the place in
    // CODES. For the full edition choice the list starts 0, 1, 11, 2, 3, since "palinew" stands
    // third in the table with code index 11.
    std::vector<int> order;
    for (const auto& edition : Editions())
        if (edition.Offered() && keep(edition)) order.push_back(edition.codeIndex);
    return order;
}

// Turns each index into a code through CODES and then into the row's display name, so names[i]
// belongs to order[i]. CODES must already be filled when this runs, and each index must come from
// OrderOf: that guarantees it is in range and that displayName is not null, which building a
// string from it requires.
std::vector<std::string> NamesOf(const std::vector<int>& order) {
    std::vector<std::string> names;
    for (int index : order) names.emplace_back(EditionOf(CODES[std::size_t(index)]).displayName);
    return names;
}

// Number is a callable that picks one numbering out of a row, so both phone tables share this
// loop. The result maps the backup's number to the edition code.
template <typename Number>
std::map<int, std::string> NumberTable(Number number) {
    std::map<int, std::string> table;
    // Zero is a real number here ("thai" is 0 in the Android numbering), hence the test for >= 0;
    // rows left at -1 are skipped. Numbers have to be unique within one numbering, because a
    // repeated one would silently keep the code of the later row.
    for (const auto& edition : Editions())
        if (number(edition) >= 0) table[number(edition)] = edition.Code();
    return table;
}
}  // namespace

// Dynamic initialization within one source file follows the order of definition, so CODES has to
// stay above LANGS and COMPARE_CHOICES, which read it through NamesOf. Initializers of constants
// in other source files cannot count on it being ready; they can call Editions() instead.
const std::vector<std::string> CODES = OfferedCodes();
const std::vector<int> LANGS_ORDER = OrderOf([](const Edition&) { return true; });
// Works out at present to 0, 1, 11, 2, 3, 4, 12, 9, 8, 7, so a position in the comparison choice
// is not a position in LANGS_ORDER: "romanct" is tenth here but thirteenth there.
const std::vector<int> COMPARE_ORDER = OrderOf([](const Edition& e) { return e.compared; });
// Runs parallel to LANGS_ORDER: a selected row i in the choice stands for CODES[LANGS_ORDER[i]].
// Using i directly as an index into CODES goes wrong from the third entry on, where i is 2 and the
// code index is 11.
const std::vector<std::string> LANGS = NamesOf(LANGS_ORDER);
// Pairs with COMPARE_ORDER in the same way, entry by entry.
const std::vector<std::string> COMPARE_CHOICES = NamesOf(COMPARE_ORDER);
// Backup numbers are independent of code indices and differ between the two applications: "thaidv"
// is 6 here, 5 for Android and 2 in CODES.
const std::map<int, std::string> IOS_CODE_TABLE = NumberTable([](const Edition& e) { return e.iosNumber; });
const std::map<int, std::string> ANDROID_CODE_TABLE = NumberTable([](const Edition& e) { return e.androidNumber; });

// Starts from a copy of CODES, so a position below CODES.size() means the same edition in both
// lists. Editions that are not offered follow in table order, which now adds "thaict" after the 19
// offered codes.
std::vector<std::string> AllEditionCodes() {
    std::vector<std::string> codes = CODES;
    for (const auto& edition : Editions())
        if (!edition.Offered()) codes.emplace_back(edition.Code());
    return codes;
}

// Gives the file name without a directory, also for an edition that is not offered: "thaict"
// yields "thaict.sqlite". The unknown case has to be tested by the caller before the result is
// joined to a path, as an empty name would leave just the directory.
std::string DatabaseOfCode(std::string_view code) {
    const Edition* edition = FindEdition(code);
    return edition ? edition->layout.file : std::string();
}

// Unlike DatabaseOfCode this does not return an empty result: an unknown code and a known edition
// without a short name, such as "thaict", end in the same exception. Code that walks
// AllEditionCodes must therefore expect it or keep to the offered editions.
std::string ShortNameOf(std::string_view code) {
    const Edition* edition = FindEdition(code);
    // The pointer is tested before its field is read, and the short name before a string is built
    // from it, since constructing a std::string from a null pointer is not allowed.
    if (!edition || !edition->shortName) throw std::invalid_argument("no short name for edition " + std::string(code));
    return edition->shortName;
}

}  // namespace pv
