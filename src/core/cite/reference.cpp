#include "reference.h"

#include <cctype>
#include <regex>

#include "core/cite/book_abbreviations.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"

namespace pv::cite {

const char* SchemeCode(Scheme scheme) {
    switch (scheme) {
    case Scheme::SiamRath:
        return "siamrath";
    case Scheme::Pts:
        return "pts";
    case Scheme::SuttaCentral:
        return "sc";
    case Scheme::Vri:
        return "vri";
    case Scheme::Myanmar:
        return "myanmar";
    }
    return "";
}

std::optional<Scheme> SchemeOfCode(std::string_view code) {
    for (Scheme s : SCHEMES)
        if (code == SchemeCode(s)) return s;
    return std::nullopt;
}

namespace {

// Blanks folded to one; Thai digits to Arabic.
std::string Normalise(std::string_view typed) {
    std::string text = ThaiToArabic(Trim(typed));
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string Lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int Number(const std::string& digits) {
    if (digits.empty() || digits.size() > 6) return -1;
    return std::stoi(digits);
}

// Siam Rath: "[abbreviation] [(edition)] 12/84/78", "12/108", "เล่ม 12 หน้า 78", "เล่ม 12 ข้อ 108".
bool ParseSiamRath(const std::string& text, ParsedReference& out) {
    static const std::regex SLASHES(R"(^(.*?)\s*(?:\([^)]*\)\s*)?(\d+)\s*/\s*(\d+)(?:\s*/\s*(\d+))?$)");
    static const std::regex WORDS(
        R"(^(.*?)\s*(?:\([^)]*\)\s*)?เล่ม(?:ที่)?\s*(\d+)\s*(?:(หน้า|ข้อ)\s*(\d+))?(?:\s*(หน้า)\s*(\d+))?$)");
    std::smatch m;
    Reference r;
    r.scheme = Scheme::SiamRath;
    r.text = text;
    if (std::regex_match(text, m, SLASHES)) {
        r.book = Trim(m[1].str());
        r.volume = Number(m[2]);
        if (m[4].matched) {
            r.item = Number(m[3]);
            r.page = Number(m[4]);
        } else {
            r.item = Number(m[3]);
        }
    } else if (std::regex_match(text, m, WORDS)) {
        r.book = Trim(m[1].str());
        r.volume = Number(m[2]);
        if (m[3].matched && m[3].str() == "ข้อ") {
            r.item = Number(m[4]);
            if (m[5].matched) r.page = Number(m[6]);
        } else if (m[3].matched) {
            r.page = Number(m[4]);
        }
        if (!r.item && !r.page) {
            out.error = text + ": give the page (หน้า) or the item (ข้อ) after the volume";
            return true;
        }
    } else {
        return false;
    }
    if (!r.book.empty() && VolumesOfThaiAbbreviation(r.book).empty()) {
        out.error = r.book + ": not a book abbreviation of the Siam Rath edition";
        return true;
    }
    out.readings.push_back(r);
    return true;
}

// VRI and Myanmar: "VRI m1 1.71", "Mya m1 1.70", "VRI m1 para 12".
bool ParseCst(const std::string& text, ParsedReference& out) {
    static const std::regex PAGE(R"(^(vri|mya|myanmar)\s*([a-z]+\d+)\s+(\d+)\.(\d+)$)", std::regex::icase);
    static const std::regex PARAGRAPH(R"(^(vri|mya|myanmar)\s*([a-z]+\d+)\s+(?:para|paragraph|p|§)\.?\s*(\d+)$)",
                                      std::regex::icase);
    static const std::regex ANY(R"(^(vri|mya|myanmar)\b.*)", std::regex::icase);
    std::smatch m;
    Reference r;
    r.text = text;
    if (std::regex_match(text, m, PAGE)) {
        r.volume = Number(m[3]);
        r.page = Number(m[4]);
    } else if (std::regex_match(text, m, PARAGRAPH)) {
        r.paragraph = Number(m[3]);
    } else if (std::regex_match(text, ANY)) {
        out.error = text + ": write the CST book and its volume.page, as in \"VRI m1 1.71\", or \"VRI m1 para 12\"";
        return true;
    } else {
        return false;
    }
    r.scheme = Lower(m[1].str()) == "vri" ? Scheme::Vri : Scheme::Myanmar;
    r.book = Lower(m[2].str());
    if (!IsCstBook(r.book)) {
        out.error = m[2].str() +
                    ": not a CST book (v1 to v6, d1 to d3, m1 to m3, s1 to s5, a1 to a11, k1 to k21, y1 "
                    "to y14)";
        return true;
    }
    out.readings.push_back(r);
    return true;
}

// SuttaCentral: "mn10", "MN 10", "sn56.11", "mn10:12.1", "pli-tv-bu-vb-pj1".
void ParseSuttaCentral(const std::string& text, ParsedReference& out) {
    static const std::regex ID(R"(^([a-z]+(?:-[a-z]+)*) ?(\d+(?:\.\d+)*(?:-\d+)?)(:\d+(?:\.\d+)*)?$)");
    std::string lower = Lower(text);
    std::smatch m;
    if (!std::regex_match(lower, m, ID) || !IsSuttaCentralCollection(m[1].str())) return;
    if (text.starts_with("Sn")) return;  // written so, the PTS Suttanipāta (SuttaCentral's is snp)
    Reference r;
    r.scheme = Scheme::SuttaCentral;
    r.text = text;
    r.id = m[1].str() + m[2].str() + m[3].str();
    out.readings.push_back(r);
}

// PTS: "M i 56", "MN i 56", "M.I.56", "M 1 56", "Vin iii 10", "Ud 10" (a book of one volume).
void ParsePts(const std::string& text, ParsedReference& out) {
    static const std::regex VOLUME_PAGE(R"(^(.+?)[ .]+([ivxIVX]+|\d+)[ .]+(\d+)$)");
    static const std::regex PAGE(R"(^(.+?)[ .]+(\d+)$)");
    std::smatch m;
    Reference r;
    r.scheme = Scheme::Pts;
    r.text = text;
    if (std::regex_match(text, m, VOLUME_PAGE)) {
        const PtsBook* book = FindPtsBook(Trim(m[1].str(), " ."));
        if (!book) return;
        std::string volume = m[2].str();
        r.volume = std::isdigit(static_cast<unsigned char>(volume[0])) ? Number(volume) : FromRoman(volume);
        if (r.volume <= 0) {
            out.error = volume + ": not a volume number";
            return;
        }
        r.book = book->abbreviation;
        r.page = Number(m[3]);
        if (!book->volumes && r.volume == 1) r.volume = 0;  // "Ud i 10": the book's one volume
    } else if (std::regex_match(text, m, PAGE)) {
        const PtsBook* book = FindPtsBook(Trim(m[1].str(), " ."));
        if (!book) return;
        if (book->volumes) {
            if (out.readings.empty())
                out.error = text + ": give the volume and the page, as in \"" + book->abbreviation + " i 56\"";
            return;
        }
        r.book = book->abbreviation;
        r.volume = 0;  // the anchors of a book of one volume carry no volume number
        r.page = Number(m[2]);
    } else {
        return;
    }
    out.readings.push_back(r);
}

}  // namespace

ParsedReference ParseReference(std::string_view typed) {
    ParsedReference out;
    std::string text = Normalise(typed);
    if (text.empty()) {
        out.error = "nothing to go to";
        return out;
    }
    if (text.size() > 200) {
        out.error = "too long for a reference";
        return out;
    }
    if (ParseSiamRath(text, out) || ParseCst(text, out)) {
        if (!out.readings.empty()) out.error.clear();
        return out;
    }
    // "PTS Dhp 16": the PTS page where the bare form reads first as another scheme's.
    static const std::string PTS = "pts ";
    if (Lower(text.substr(0, PTS.size())) == PTS) {
        ParsePts(text.substr(PTS.size()), out);
        for (auto& r : out.readings) r.text = text;
    } else {
        ParseSuttaCentral(text, out);
        ParsePts(text, out);
    }
    if (!out.readings.empty())
        out.error.clear();
    else if (out.error.empty())
        out.error = text + ": not a reference of any scheme";
    return out;
}

bool LooksLikeReference(std::string_view typed) {
    // Every reference has a digit: most typed words are turned away before any pattern.
    bool digit = false;
    for (char c : typed)
        if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    if (!digit && typed.find("\xE0\xB9") == std::string_view::npos) return false;  // Thai digits ๐-๙ are E0 B9 90-99
    return !ParseReference(typed).readings.empty();
}

}  // namespace pv::cite
