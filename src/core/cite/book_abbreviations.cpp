/*
 * Translates between book names, codes and volumes by scanning fixed tables: PTS books with their
 * spellings and CST codes, and Thai abbreviations with their Siam Rath volumes. Typed names are
 * folded before a loose comparison, Latin ones by case and Thai ones by dropping marks. An unknown
 * name yields a null pointer, an empty result, false or 0, not an exception. The tables are read
 * from the top, so where rows overlap their order decides.
 */
#include "book_abbreviations.h"

#include <algorithm>
#include <cctype>

namespace pv::cite {

namespace {

// Both ends are included: Range('v', 1, 6) gives v1 to v6.
std::vector<std::string> Range(char letter, int first, int last) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) out.push_back(letter + std::to_string(n));
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast is needed because std::tolower must not be given a negative char, as the bytes of ī
    // can be. In the C locale only A to Z change.
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The Thai abbreviations: by Siam Rath volume, or by CST book where a volume holds several.
struct ThaiBook {
    int firstVolume, lastVolume;
    const char* book;  // nullptr: the whole volume
    const char* abbreviation;
};
// Where books share a volume, the order of their rows matters, because ThaiAbbreviation falls back
// on the first one. An abbreviation may occur in several rows, as "ขุ.อป." does for volumes 32 and
// 33.
const ThaiBook THAI_BOOKS[] = {
    {1, 2, nullptr, "วิ.มหา."},   {3, 3, nullptr, "วิ.ภิกฺขุนี."},    {4, 5, nullptr, "วิ.ม."},
    {6, 7, nullptr, "วิ.จู."},     {8, 8, nullptr, "วิ.ป."},       {9, 9, nullptr, "ที.สี."},
    {10, 10, nullptr, "ที.ม."},   {11, 11, nullptr, "ที.ปา."},    {12, 12, nullptr, "ม.มู."},
    {13, 13, nullptr, "ม.ม."},   {14, 14, nullptr, "ม.อุ."},     {15, 15, nullptr, "สํ.ส."},
    {16, 16, nullptr, "สํ.นิ."},   {17, 17, nullptr, "สํ.ข."},     {18, 18, nullptr, "สํ.สฬา."},
    {19, 19, nullptr, "สํ.ม."},   {20, 20, "a1", "องฺ.เอก."},     {20, 20, "a2", "องฺ.ทุก."},
    {20, 20, "a3", "องฺ.ติก."},    {21, 21, nullptr, "องฺ.จตุกฺก."}, {22, 22, "a5", "องฺ.ปญฺจก."},
    {22, 22, "a6", "องฺ.ฉกฺก."},   {23, 23, "a7", "องฺ.สตฺตก."},    {23, 23, "a8", "องฺ.อฏฺฐก."},
    {23, 23, "a9", "องฺ.นวก."},   {24, 24, "a10", "องฺ.ทสก."},    {24, 24, "a11", "องฺ.เอกาทสก."},
    {25, 25, "k1", "ขุ.ขุ."},      {25, 25, "k2", "ขุ.ธ."},        {25, 25, "k3", "ขุ.อุ."},
    {25, 25, "k4", "ขุ.อิติ."},     {25, 25, "k5", "ขุ.สุ."},        {26, 26, "k6", "ขุ.วิ."},
    {26, 26, "k7", "ขุ.เปต."},    {26, 26, "k8", "ขุ.เถร."},      {26, 26, "k9", "ขุ.เถรี."},
    {27, 28, nullptr, "ขุ.ชา."},  {29, 29, nullptr, "ขุ.ม."},     {30, 30, nullptr, "ขุ.จู."},
    {31, 31, nullptr, "ขุ.ปฏิ."},  {32, 32, nullptr, "ขุ.อป."},    {33, 33, "k10", "ขุ.อป."},
    {33, 33, "k11", "ขุ.อป."},    {33, 33, "k12", "ขุ.พุทฺธ."},     {33, 33, "k13", "ขุ.จริยา."},
    {34, 34, nullptr, "อภิ.สงฺ."}, {35, 35, nullptr, "อภิ.วิ."},    {36, 36, "y3", "อภิ.ธา."},
    {36, 36, "y4", "อภิ.ปุ."},     {37, 37, nullptr, "อภิ.ก."},    {38, 39, nullptr, "อภิ.ย."},
    {40, 45, nullptr, "อภิ.ป."},
};

// A Thai abbreviation without what typing may leave out: dots, blanks, the phinthu.
std::string FoldThai(std::string_view s) {
    std::string out;
    static const std::string PHINTHU = "\u0E3A";
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '.' || s[i] == ' ') {
            ++i;
            continue;
        }
        // In UTF-8 the mark is three bytes, dropped together. Other characters are copied byte by
        // byte, so "ม.มู." becomes "มมู".
        if (s.substr(i, PHINTHU.size()) == PHINTHU) {
            i += PHINTHU.size();
            continue;
        }
        out += s[i++];
    }
    return out;
}

}  // namespace

const std::vector<PtsBook>& PtsBooks() {
    // Built on the first call and kept until the program ends, so the pointers that the lookups
    // return stay valid.
    static const std::vector<PtsBook> BOOKS = {
        {"Vin", {"Vinaya"}, Range('v', 1, 6)},
        {"D", {"DN", "Dīgha", "Digha"}, Range('d', 1, 3)},
        {"M", {"MN", "Majjhima"}, Range('m', 1, 3)},
        {"S", {"SN", "Saṃyutta", "Samyutta"}, Range('s', 1, 5)},
        {"A", {"AN", "Aṅguttara", "Anguttara"}, Range('a', 1, 11)},
        {"Khp", {"Kp"}, {"k1"}, false},
        {"Dhp", {}, {"k2"}, false},
        {"Ud", {}, {"k3"}, false},
        {"It", {"Iti"}, {"k4"}, false},
        {"Sn", {"Snp", "Sutta-nipāta"}, {"k5"}, false},
        {"Vv", {}, {"k6"}, false},
        {"Pv", {}, {"k7"}, false},
        {"Th", {"Thag", "Th I"}, {"k8"}, false},
        {"Thī", {"Thi", "Thig", "Th II"}, {"k9"}, false},
        {"Ap", {}, {"k10", "k11"}},
        {"Bv", {}, {"k12"}, false},
        {"Cp", {}, {"k13"}, false},
        {"Nidd I", {"Nidd", "Mnd", "Nidd1"}, {"k16"}},
        {"Paṭis", {"Patis", "Ps"}, {"k18"}},
        {"Dhs", {}, {"y1"}, false},
        {"Vibh", {"Vbh"}, {"y2"}, false},
        {"Dhātuk", {"Dhatuk", "Dhk", "Dt"}, {"y3"}, false},
        {"Pp", {"Pug"}, {"y4"}, false},
        {"Kv", {"Kvu"}, {"y5"}, false},
    };
    return BOOKS;
}

const PtsBook* FindPtsBook(std::string_view typed) {
    // Exact spellings first (they keep "Sn" and "SN" apart), then without regard to case.
    for (const auto& b : PtsBooks()) {
        if (typed == b.abbreviation) return &b;
        for (const char* other : b.otherSpellings)
            if (typed == other) return &b;
    }
    std::string lower = Lower(typed);
    // Without this the loop below would meet the S row first and settle on its spelling "SN".
    if (lower == "sn") return nullptr;  // written so, either book: "SN" and "Sn" matched above
    for (const auto& b : PtsBooks()) {
        if (lower == Lower(b.abbreviation)) return &b;
        for (const char* other : b.otherSpellings)
            if (lower == Lower(other)) return &b;
    }
    return nullptr;
}

const PtsBook* PtsBookOfCst(std::string_view book) {
    // Two CST books may lead to one row: k10 and k11 both give "Ap". A code in no row, such as
    // k14, gives nullptr.
    for (const auto& b : PtsBooks())
        if (std::find(b.books.begin(), b.books.end(), book) != b.books.end()) return &b;
    return nullptr;
}

std::string ThaiAbbreviation(int volume, std::string_view cstBook) {
    const ThaiBook* first = nullptr;
    for (const auto& b : THAI_BOOKS) {
        if (volume < b.firstVolume || volume > b.lastVolume) continue;
        // Volume 12 has one row for the whole volume, so the CST book is ignored. Volume 20 with
        // "a2" passes over the "a1" row and returns "องฺ.ทุก.".
        if (!b.book || cstBook == b.book) return b.abbreviation;
        if (!first) first = &b;
    }
    // A shared volume with none of its books matching takes its first row: 25 with "m1" gives
    // "ขุ.ขุ.".
    return first ? first->abbreviation : "";
}

std::vector<int> VolumesOfThaiAbbreviation(std::string_view typed) {
    std::string folded = FoldThai(typed);
    std::vector<int> volumes;
    if (folded.empty()) return volumes;
    // The table's abbreviations are folded like the input, so both sides lack the same marks.
    // "ขุ.อป." matches one row for 32 and two for 33; the check for volumes already listed makes
    // that {32, 33}.
    for (const auto& b : THAI_BOOKS)
        if (FoldThai(b.abbreviation) == folded)
            for (int v = b.firstVolume; v <= b.lastVolume; ++v)
                if (std::find(volumes.begin(), volumes.end(), v) == volumes.end()) volumes.push_back(v);
    return volumes;
}

bool IsCstBook(std::string_view code) {
    if (code.size() < 2) return false;
    // The highest book number for each letter; 0 marks a letter that begins no code.
    int last = code[0] == 'v'   ? 6
               : code[0] == 'd' ? 3
               : code[0] == 'm' ? 3
               : code[0] == 's' ? 5
               : code[0] == 'a' ? 11
               : code[0] == 'k' ? 21
               : code[0] == 'y' ? 14
                                : 0;
    std::string_view digits = code.substr(1);
    // The size check above guarantees that digits[0] exists. Refusing a leading zero leaves each
    // book one spelling: "m1" but not "m01".
    if (!last || digits.size() > 2 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    // At most two digits are left, so std::stoi cannot throw. "a11" passes and "a12" does not.
    int n = std::stoi(std::string(digits));
    return n >= 1 && n <= last;
}

bool IsSuttaCentralCollection(std::string_view prefix) {
    // Compared as typed, in lower case only. The Vinaya ids are matched by their beginning, and
    // something must follow its 7 characters.
    static const char* const COLLECTIONS[] = {
        "dn",     "mn", "sn", "an", "kp",  "dhp", "ud", "iti", "snp", "vv", "pv", "thag", "thig", "tha-ap",
        "thi-ap", "bv", "cp", "ja", "mnd", "cnd", "ps", "ds",  "vb",  "dt", "pp", "kv",   "ya",   "patthana"};
    for (const char* c : COLLECTIONS)
        if (prefix == c) return true;
    // The Vinaya's texts: pli-tv-bu-vb-pj, pli-tv-kd, pli-tv-pvr, ...
    return prefix.starts_with("pli-tv-") && prefix.size() > 7;
}

std::string Roman(int n) {
    // The empty entry lets n be its own index. Numbers outside 1 to 10 come back as digits, so
    // Roman(11) is "11".
    static const char* const NUMERALS[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};
    return n >= 1 && n <= 10 ? NUMERALS[n] : std::to_string(n);
}

int FromRoman(std::string_view typed) {
    std::string lower = Lower(typed);
    for (int n = 1; n <= 10; ++n)
        if (lower == Roman(n)) return n;
    return 0;
}

}  // namespace pv::cite
