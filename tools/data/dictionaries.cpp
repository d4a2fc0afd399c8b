/*
 * Reads the Pali-English source files into pairs of head word and definition, cleans them of
 * markup, and writes three databases. The same list of entries fills the English and the Pali
 * databases, while the Thai one comes from the fixed word list above its writer. Each database
 * goes through its own DbWriter, and only the call to Finish puts the file in place. The demo
 * differs just in where the entries come from, so both sets have the same tables.
 */
#include "dictionaries.h"

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "core/catalogue/constants.h"
#include "core/catalogue/database_layouts.h"
#include "core/dict/dictionary.h"
#include "core/utils/thai_text.h"
#include "db_writer.h"
#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string head, definition;
};

// Thai words with short explanations written for this program (not from any dictionary).
const std::pair<const char*, const char*> THAI_WORDS[] = {
    {"กรรม", "การกระทำที่ประกอบด้วยเจตนา ทั้งทางกาย วาจา และใจ"},
    {"กุศล", "ความดี สิ่งที่เป็นบุญ ฝ่ายดี"},
    {"อกุศล", "ความชั่ว สิ่งที่ไม่เป็นบุญ ฝ่ายไม่ดี"},
    {"ขันธ์", "กอง หมวด ส่วนประกอบของชีวิต มีห้า คือ รูป เวทนา สัญญา สังขาร วิญญาณ"},
    {"ทุกข์", "ความทนได้ยาก สภาพที่บีบคั้น"},
    {"ธรรม", "คำสอนของพระพุทธเจ้า ความจริง สภาพที่ทรงไว้"},
    {"นิพพาน", "ความดับกิเลสและกองทุกข์สิ้นเชิง"},
    {"บุญ", "ความดี สิ่งที่ชำระจิตให้สะอาด"},
    {"ปัญญา", "ความรู้ทั่ว ความเข้าใจตามความเป็นจริง"},
    {"พระไตรปิฎก", "คัมภีร์ที่รวบรวมพระพุทธพจน์ แบ่งเป็นพระวินัยปิฎก พระสุตตันตปิฎก และพระอภิธรรมปิฎก"},
    {"พระวินัยปิฎก", "หมวดแห่งพระไตรปิฎกว่าด้วยวินัยของภิกษุและภิกษุณี"},
    {"พระสุตตันตปิฎก", "หมวดแห่งพระไตรปิฎกว่าด้วยพระสูตร คือคำสอนที่ตรัสแก่บุคคลต่าง ๆ"},
    {"พระอภิธรรมปิฎก", "หมวดแห่งพระไตรปิฎกว่าด้วยหลักธรรมที่แจกแจงโดยละเอียด"},
    {"ภิกษุ", "ชายที่บวชในพระพุทธศาสนา"},
    {"เมตตา", "ความรัก ความปรารถนาให้ผู้อื่นมีสุข"},
    {"กรุณา", "ความสงสาร ความปรารถนาให้ผู้อื่นพ้นทุกข์"},
    {"วิปัสสนา", "การเห็นแจ้งตามความเป็นจริง"},
    {"ศีล", "ความประพฤติที่ดีงามทางกายและวาจา ข้อปฏิบัติเพื่อเว้นความชั่ว"},
    {"สติ", "ความระลึกได้"},
    {"สมาธิ", "ความตั้งมั่นแห่งจิต"},
    {"สงฆ์", "หมู่ภิกษุ ชุมนุมแห่งผู้ปฏิบัติตามคำสอน"},
    {"อนัตตา", "ความไม่ใช่ตัวตน"},
    {"อนิจจัง", "ความไม่เที่ยง"},
    {"อริยสัจ", "ความจริงอันประเสริฐ มีสี่ คือ ทุกข์ สมุทัย นิโรธ มรรค"},
    {"พุทธวจน", "ถ้อยคำของพระพุทธเจ้า"},
    {"เล่ม", "ลักษณนามของหนังสือ"},
    {"ข้อ", "ตอนหนึ่ง ๆ ที่มีเลขกำกับในคัมภีร์"},
    {"หน้า", "ด้านหนึ่งของแผ่นกระดาษในหนังสือ"},
};

// Decodes one level of character references in a single pass and does not look again at what it
// has produced: "&amp;lt;" becomes "&lt;", not "<".
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        auto semi = s.find(';', i);
        // An ampersand with no semicolon in the ten bytes after it is taken as plain text, so a
        // stray one does not swallow the words up to some distant semicolon.
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        std::u32string cp;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "nbsp")
            out += ' ';
        else if (!name.empty() && name[0] == '#') {
            // Both number forms are read: "&#257;" as decimal and "&#x101;" as hexadecimal give
            // the same letter ā. When std::stoul finds no digits or a number too large it throws,
            // and the reference stays in the text as it was written.
            try {
                char32_t c =
                    char32_t(name[1] == 'x' ? std::stoul(name.substr(2), nullptr, 16) : std::stoul(name.substr(1)));
                out += ToUtf8(std::u32string(1, c));
            } catch (const std::exception&) {
                out += s.substr(i, semi - i + 1);
            }
        } else {
            // A name not in the list is kept whole, ampersand and semicolon included.
            out += s.substr(i, semi - i + 1);
        }
        // Moves to the semicolon; the loop's own step then passes it.
        i = semi;
    }
    return out;
}

// Works on bytes, which leaves UTF-8 letters whole because the characters tested here never occur
// inside a multi-byte sequence. An opening bracket that is never closed drops the rest of the
// text.
std::string StripTags(const std::string& html) {
    std::string out;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>') {
            inTag = false;
            // The space keeps words apart that only a tag divided: "one<br>two" becomes "one two".
            // Surplus spaces go in the next step.
            out += ' ';
        } else if (!inTag)
            out += c;
    }
    // Collapse white space.
    std::string clean;
    // A space is held back until another character follows, and is not noted while the result is
    // empty. So runs shrink to one space and none is left at either end.
    bool space = false;
    for (char c : out) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
            space = !clean.empty();
        else {
            if (space) clean += ' ';
            space = false;
            clean += c;
        }
    }
    return clean;
}

// Works on code points, since the letters with marks take several bytes in UTF-8. UPPER and LOWER
// are matched by position, so a letter added to one needs its partner at the same place in the
// other. Characters found in neither stay unchanged.
std::string LowerPali(const std::string& s) {
    std::u32string u = ToU32(s);
    static const std::u32string UPPER = U"ĀĪŪṄṂÑṬḌṆḶ", LOWER = U"āīūṅṃñṭḍṇḷ";
    for (auto& c : u) {
        if (c >= U'A' && c <= U'Z')
            c += 32;
        else if (auto at = UPPER.find(c); at != std::u32string::npos)
            c = LOWER[at];
    }
    return ToUtf8(u);
}

// Head word: the first bold run, without superscript numbers, dashes and trailing marks.
std::string CleanHead(const std::string& raw) {
    // For example "Akkha<sup>2</sup>" becomes "Akkha 2" without its tags, "Akkha " without the
    // digit, and "akkha" after trimming and lowering. A cut mark at the very start is passed over,
    // as cutting there would leave nothing.
    std::string head = StripTags(raw);
    std::string out;
    for (char c : head) {
        if (std::isdigit(static_cast<unsigned char>(c))) continue;
        out += c;
    }
    for (const char* cut : {" --", "--", ",", "("})
        if (auto p = out.find(cut); p != std::string::npos && p > 0) out = out.substr(0, p);
    while (!out.empty() && (out.back() == ' ' || out.back() == '-' || out.back() == '.')) out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(0, 1);
    // The dictionary writes the niggahita as ŋ; head words use ṃ, as the texts and the dictionary
    // windows' letter buttons do (and the Thai script's nikhahit follows from it).
    std::u32string word = ToU32(LowerPali(out));
    // The capital is tested too, because LowerPali has no pair for it and leaves it as it is.
    for (auto& c : word)
        if (c == U'ŋ' || c == U'Ŋ') c = U'ṃ';
    return ToUtf8(word);
}

// Entries come out in the order of the files and of their place in them, and the writers number
// their rows in that order. A part that does not exist is skipped, so a missing folder gives an
// empty list and no error.
std::vector<Entry> ReadPed(const fs::path& dir) {
    std::vector<Entry> entries;
    std::set<std::pair<std::string, std::string>> seen;
    for (int part = 0; part < 10; ++part) {
        fs::path file = dir / ("ped-" + std::to_string(part) + ".xml");
        if (!fs::exists(file)) continue;
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        // The search goes on behind the last opening tag, whose length is the 7 here and below. An
        // article without a closing tag ends the reading of its file.
        for (auto open = text.find("<sdata>"); open != std::string::npos; open = text.find("<sdata>", open + 7)) {
            auto close = text.find("</sdata>", open);
            if (close == std::string::npos) break;
            // Unescaping comes first, since the bold tags are searched for in the decoded text.
            std::string html = Unescape(text.substr(open + 7, close - open - 7));
            // The closing tag is looked for from the opening one onwards, so an earlier stray one
            // is not taken. Articles without a complete bold run are left out.
            auto b = html.find("<b>"), e = html.find("</b>", b == std::string::npos ? 0 : b);
            if (b == std::string::npos || e == std::string::npos) continue;
            std::string head = CleanHead(html.substr(b + 3, e - b - 3));
            // The definition is what follows the first bold run, whose closing tag is 4 bytes
            // long.
            std::string definition = StripTags(html.substr(e + 4));
            if (head.empty() || definition.empty()) continue;
            // Only an exact repeat of both head and definition is dropped; a head word with
            // several different articles keeps them all.
            if (!seen.insert({head, definition}).second) continue;
            entries.push_back({head, definition});
        }
    }
    return entries;
}

// Row ids count from 1. If a row fails, the exception skips Finish, and the writer's destructor
// removes the unfinished file and leaves an earlier database as it was.
void WriteEnglish(const std::vector<Entry>& entries, const fs::path& out) {
    DbWriter db(out, LayoutOf(ENGLISH_DICT_DB));
    long id = 0;
    for (const auto& e : entries) db.Row({++id, e.head, e.definition});
    db.Finish();
}

// Row binds values by position, so the empty strings hold the places of columns that have no
// content here. Their number and order must follow the table's layout.
void WritePaliThai(const std::vector<Entry>& entries, const std::string& source, const fs::path& out) {
    DbWriter db(out, LayoutOf(PALI_DICT_DB));
    long id = 0;
    for (const auto& e : entries) {
        // The Thai spelling is stored itself and is also what the search form is made from, so the
        // two come from one conversion.
        std::string thai = RomanToThai(e.head);
        // The whole English entry: the list puts a head word's main (longest) article first.
        db.Row({++id, ConvertToPaliSearch(thai, true), "", "", "", "", "", "", thai, "", e.head, e.definition, source});
    }
    // No Thai meanings are available to us: the window says so until they exist.
    db.Describe(pv::dict::INFO_TABLE, {{"notice", "พจนานุกรมนี้ยังมีเฉพาะความหมายภาษาอังกฤษ ยังไม่มีความหมายภาษาไทย"}});
    // Comes after Describe, since Finish commits and closes the database.
    db.Finish();
}

// Serves the real and the demo set alike. The title takes its word count from the list, so it
// stays right when words are added or removed.
void WriteThai(const fs::path& out) {
    DbWriter db(out, LayoutOf(THAI_DICT_DB));
    long id = 0;
    for (const auto& [head, text] : THAI_WORDS) db.Row({++id, head, text});
    // What it holds, not a dictionary it is not.
    db.Describe(pv::dict::INFO_TABLE,
                {{"title", "คำอธิบายศัพท์ธรรมะภาษาไทย (" + ArabicToThai(long(std::size(THAI_WORDS))) +
                               " คำ เขียนขึ้นสำหรับโปรแกรมนี้)"}});
    db.Finish();
}

}  // namespace

// The folder out must exist already, as SQLite creates the file but not its directory. When no
// source part is found the databases are still written, the first two without entries, and 0 is
// returned.
long WriteDictionaries(const fs::path& corpusDir, const fs::path& out) {
    auto entries = ReadPed(corpusDir / "ped");
    WriteEnglish(entries, out);
    WritePaliThai(entries, "Pali-English Dictionary (Pali Text Society)", out);
    WriteThai(out);
    return long(entries.size());
}

// Each definition carries its own demo mark, so it shows wherever the entry is displayed.
void WriteDemoDictionaries(const fs::path& out) {
    const std::vector<Entry> demo = {{"buddha", "[demo] the awakened one"},
                                     {"dhamma", "[demo] the teaching; truth"},
                                     {"nibbāna", "[demo] the going out of the fires of craving"},
                                     {"paññā", "[demo] wisdom, understanding"},
                                     {"sati", "[demo] mindfulness"},
                                     {"saṅgha", "[demo] the community of monks"},
                                     {"sīla", "[demo] virtue, good conduct"},
                                     {"ṭhāna", "[demo] place; case"},
                                     {"ñāṇa", "[demo] knowledge"}};
    WriteEnglish(demo, out);
    WritePaliThai(demo, "demo", out);
    WriteThai(out);
}

}  // namespace pv::data
