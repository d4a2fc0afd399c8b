/*
 * Holds the catalogue's fixed tables as global constants: edition codes, display orders and names,
 * file lists and the texts of the five-book set. The order tables contain positions in CODES, and
 * NamesOf turns them into the display names of LANGS and COMPARE_CHOICES, so a row of a list leads
 * back to its edition by position alone. Globals that need code to run are initialised from top to
 * bottom, which is why the order tables stand above the name lists. AllEditionCodes and
 * DatabaseOfCode answer questions about codes at run time.
 */
#include "catalogue/constants.h"

#include "catalogue/editions.h"

namespace pv {

// The place of a code here is its number in LANGS_ORDER and COMPARE_ORDER. A new code belongs at
// the end; inserted in the middle, it would make the later indices point at other editions.
const std::vector<std::string> CODES = {"thai",    "pali",   "thaidv", "thaimm", "thaimc",  "thaipb", "thaibt",
                                        "romanct", "palimc", "thaims", "thaivn", "palinew", "thaimc2"};

// Display order as indices into CODES: the third row is 11, palinew, shown right after pali (1)
// although it stands near the end of CODES. Each index from 0 to 12 occurs once.
const std::vector<int> LANGS_ORDER = {0, 1, 11, 2, 3, 4, 12, 9, 8, 5, 6, 10, 7};
// The same order without 5, 6 and 10 (thaipb, thaibt, thaivn). The first nine rows agree with
// LANGS_ORDER, then they part: romanct (7) is at position 9 here and at 12 there, so a position is
// valid for its own list only.
const std::vector<int> COMPARE_ORDER = {0, 1, 11, 2, 3, 4, 12, 9, 8, 7};

namespace {
// Indexes EDITIONS with the numbers that address CODES, so both must keep the same order. The
// names come out in the order given: {0, 1, 11} yields those of entries 0, 1 and 11.
std::vector<std::string> NamesOf(const std::vector<int>& order) {
    std::vector<std::string> names;
    for (int index : order) names.emplace_back(EDITIONS[index].displayName);
    return names;
}
}  // namespace

// Must stay below LANGS_ORDER, which has to be filled when this runs. LANGS[i] belongs to the code
// CODES[LANGS_ORDER[i]].
const std::vector<std::string> LANGS = NamesOf(LANGS_ORDER);
const std::vector<std::string> COMPARE_CHOICES = NamesOf(COMPARE_ORDER);

// Extends a copy, so CODES keeps its length. THAI_SCRIPT_CODE lands at index 13, a number that
// neither order table contains.
std::vector<std::string> AllEditionCodes() {
    std::vector<std::string> codes = CODES;
    codes.emplace_back(THAI_SCRIPT_CODE);
    return codes;
}

// An unknown code gives an empty string instead of an exception, so a caller has to test the
// result before making a path of it.
std::string DatabaseOfCode(std::string_view code) {
    const Edition* edition = FindEdition(code);
    return edition ? edition->layout.file : std::string();
}

// Kept by hand beside the constants in constants.h: an image added there is covered by a check
// over this list only once it is named here too.
const std::vector<std::string> ALL_IMAGES = {SEARCH_IMAGE,
                                             NIKHAHIT_IMAGE,
                                             THOTHAN_IMAGE,
                                             YOYING_IMAGE,
                                             FONTS_IMAGE,
                                             LEFT_IMAGE,
                                             RIGHT_IMAGE,
                                             READ_IMAGE,
                                             IMPORT_IMAGE,
                                             EXPORT_IMAGE,
                                             SETTING_IMAGE,
                                             ICON_IMAGE,
                                             FILE_DELETE_IMAGE,
                                             STAR_IMAGE,
                                             NOTES_IMAGE,
                                             ACCOUNT_IMAGE,
                                             THAI_DICT_IMAGE,
                                             PALI_DICT_IMAGE,
                                             ENGLISH_DICT_IMAGE,
                                             SEARCH_AND_COMPARE_IMAGE,
                                             SEARCH_AND_COMPARE_ICON,
                                             DICT_ICON,
                                             LAYOUT_IMAGE,
                                             INC_IMAGE,
                                             DEC_IMAGE,
                                             SAVE_IMAGE,
                                             PRINT_IMAGE,
                                             YELLOW_IMAGE,
                                             MARK2_IMAGE,
                                             MARK3_IMAGE,
                                             MARK4_IMAGE,
                                             MARK5_IMAGE,
                                             WHITE_IMAGE,
                                             CLEAR_IMAGE,
                                             ABOUT_IMAGE,
                                             HEADER_IMAGE,
                                             OK_IMAGE,
                                             NOT_OK_IMAGE};

const std::vector<std::string> RESOURCE_TABLE_FILES = {
    BOOK_NAME_FILE, BOOK_ITEM_FILE, MAPS_FILE,      MC_MAP_FILE,      MS_MAP_FILE,  CT_ITEMS_FILE, BT_TOC_FILE,
    TOC_TH_FILE,    TITLES_RM_FILE, TITLES_TH_FILE, ROMAN_NAMES_FILE, MAP_CST_FILE, MAP_CST_R_FILE};

// Index 0 is the Vinaya, 1 the Suttanta, 2 the Abhidhamma; the Pali names below keep the same
// places, so one index serves both arrays.
const std::array<std::string, 3> SECTION_THAI_NAMES = {"พระวินัยปิฎก", "พระสุตตันตปิฎก", "พระอภิธรรมปิฎก"};
const std::array<std::string, 3> SECTION_PALI_NAMES = {"วินยปิฏเก", "สุตฺตนฺตปิฏเก", "อภิธมฺมปิฏเก"};

// Counted from 0, while the two maps below are keyed by book number from 1: the name of book 3 is
// at index 2.
const std::array<std::string, 5> FIVE_BOOKS_NAMES = {"ขุมทรัพย์จากพระโอษฐ์", "อริยสัจจากพระโอษฐ์ ๑", "อริยสัจจากพระโอษฐ์ ๒",
                                                     "ปฏิจจสมุปบาทจากพระโอษฐ์", "พุทธประวัติจากพระโอษฐ์"};

const std::map<int, int> FIVE_BOOKS_PAGES = {{1, 466}, {2, 817}, {3, 1572}, {4, 813}, {5, 614}};

// The position in each vector is the section's own number, with any introduction at 0. Book 3
// continues the parts of book 2, so its part ๔ stands at index 4 and the appendix at 5; the
// entries before them keep that numbering and must not be removed.
const std::map<int, std::vector<std::string>> FIVE_BOOKS_SECTIONS = {
    {1,
     {"",
      "หมวดที่ ๑ ว่าด้วย การทุศีล",
      "หมวดที่ ๒ ว่าด้วย การไม่สังวร",
      "หมวดที่ ๓ ว่าด้วย เกียรติและลาภสักการะ",
      "หมวดที่ ๔ ว่าด้วย การทำไปตามอำนาจกิเลส",
      "หมวดที่ ๕ ว่าด้วย การเป็นทาสตัณหา",
      "หมวดที่ ๖ ว่าด้วย การหละหลวมในธรรม",
      "หมวดที่ ๗ ว่าด้วย การลืมคำปฏิญาณ",
      "หมวดที่ ๘ ว่าด้วย พิษสงทางใจ",
      "หมวดที่ ๙ ว่าด้วย การเสียความเป็นผู้หลักผู้ใหญ่",
      "หมวดที่ ๑๐ ว่าด้วย การมีศีล",
      "หมวดที่ ๑๑ ว่าด้วย การมีสังวร",
      "หมวดที่ ๑๒ ว่าด้วย การเป็นอยู่ชอบ",
      "หมวดที่ ๑๓ ว่าด้วย การไม่ทำไปตามอำนาจกิเลส",
      "หมวดที่ ๑๔ ว่าด้วย การไม่เป็นทาสตัณหา",
      "หมวดที่ ๑๕ ว่าด้วย การไม่หละหลวมในธรรม",
      "หมวดที่ ๑๖ ว่าด้วย การไม่ลืมคำปฏิญาณ",
      "หมวดที่ ๑๗ ว่าด้วย การหมดพิษสงทางใจ",
      "หมวดที่ ๑๘ ว่าด้วย การไม่เสียความเป็นผู้หลักผู้ใหญ่",
      "หมวดที่ ๑๙ ว่าด้วย เนื้อนาบุญของโลก"}},
    {2,
     {"ภาคนำ ว่าด้วย ข้อความที่ควรทราบก่อนเกี่ยวกับจตุราริยสัจ", "ภาค ๑ ว่าด้วย ทุกขอริยสัจ ความจริงอันประเสริฐคือทุกข์",
      "ภาค ๒ ว่าด้วย สมุทยอริยสัจ ความจริงอันประเสริฐคือเหตุให้เกิดทุกข์",
      "ภาค ๓ ว่าด้วย นิโรธอริยสัจ ความจริงอันประเสริฐคือความดับไม่เหลือของทุกข์"}},
    {3,
     {"", "", "", "", "ภาค ๔ ว่าด้วย มัคคอริยสัจ ความจริงอันประเสริฐคือมรรค",
      "ภาคผนวก ว่าด้วย เรื่องนำมาผนวก เพื่อความสะดวกแก่การอ้างอิงสำหรับเรื่องที่ตรัสซ้ำ ๆ บ่อย ๆ"}},
    {4,
     {"บทนำ ว่าด้วย เรื่องที่ควรทราบก่อนเกี่ยวกับปฏิจจสมุปบาท", "หมวด ๑ ว่าด้วย ลักษณะ – ความสำคัญ – วัตถุประสงค์ของเรื่องปฏิจจสมุปบาท",
      "หมวด ๒ ว่าด้วย ปฏิจจสมุปบาทคืออริยสัจสมบูรณ์แบบ", "หมวด ๓ ว่าด้วย บาลีแสดงว่าปฏิจจสมุปบาทไม่ใช่เรื่องข้ามภพข้ามชาติ",
      "หมวด ๔ ว่าด้วย ปฏิจจสมุปบาทเกิดได้เสมอในชีวิตประจำวันของคนเรา", "หมวด ๕ ว่าด้วย ปฏิจจสมุปบาทซึ่งแสดงการเกิดดับแห่งกิเลสและความทุกข์",
      "หมวด ๖ ว่าด้วย ปฏิจจสมุปบาทที่ตรัสในรูปของการปฏิบัติ", "หมวด ๗ ว่าด้วย โทษของการไม่รู้และอานิสงส์ของการรู้ปฏิจจสมุปบาท",
      "หมวด ๘ ว่าด้วย ปฏิจจสมุปบาทเกี่ยวกับความเป็นพระพุทธเจ้า", "หมวด ๙ ว่าด้วย ปฏิจจสมุปบาทกับอริยสาวก",
      "หมวด ๑๐ ว่าด้วย ปฏิจจสมุปบาทนานาแบบ", "หมวด ๑๑ ว่าด้วย ลัทธิหรือทิฏฐิที่ขัดกับปฏิจจสมุปบาท",
      "หมวด ๑๒ ว่าด้วย ปฏิจจสมุปบาทที่ส่อไปในทางภาษาคน - เพื่อศีลธรรม", "บทสรุป ว่าด้วย คุณค่าพิเศษของปฏิจจสมุปบาท"}},
    {5,
     {"ภาคนำ ข้อความให้เกิดความสนใจในพุทธประวัติ", "ภาค ๑ เริ่มแต่การเกิดแห่งวงศ์สากยะ, เรื่องก่อนประสูติ, จนถึงออกผนวช",
      "ภาค ๒ เริ่มแต่ออกผนวชแล้วเที่ยวเสาะแสวงหาความรู้ ทรมานพระองค์ จนได้ตรัสรู้",
      "ภาค ๓ เริ่มแต่ตรัสรู้แล้วทรงประกอบด้วยพระคุณธรรมต่าง ๆ จนเสด็จไปโปรดปัญจวัคคีย์บรรลุผล",
      "ภาค ๔ เรื่องเบ็ดเตล็ดใหญ่น้อยต่าง ๆ ตั้งแต่โปรดปัญจวัคคีย์แล้ว  ไปจนถึงจวนจะปรินิพพาน", "ภาค ๕ การปรินิพพาน",
      "ภาค ๖ เรื่องการบำเพ็ญบารมีในอดีตชาติ ซึ่งเต็มไปด้วยทิฏฐานุคติอันสาวกในภายหลังพึงดำเนินตาม"}},
};

// Numbers start at 1 here and at 0 in the Android table. Subtracting one does not convert between
// them throughout: thaibt is 5 and 4, but thaivn is 11 and 9.
const std::map<int, std::string> IOS_CODE_TABLE = {{1, "thai"},   {2, "pali"},    {3, "thaimm"},  {4, "thaimc"},
                                                   {5, "thaibt"}, {6, "thaidv"},  {7, "thaipb"},  {8, "romanct"},
                                                   {9, "palimc"}, {10, "thaims"}, {11, "thaivn"}, {12, "thaimc2"}};

const std::map<int, std::string> ANDROID_CODE_TABLE = {{0, "thai"},   {1, "pali"},   {2, "thaimm"}, {3, "thaimc"},
                                                       {4, "thaibt"}, {5, "thaidv"}, {6, "thaipb"}, {7, "romanct"},
                                                       {8, "palimc"}, {9, "thaivn"}};

// The adjacent literals join into one wxRichText XML document that has a paragraph layout but no
// paragraph, thus a note without text.
const char* const XML_NOTE_TEMPLATE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
    "  <paragraphlayout textcolor=\"#000000\" fontpointsize=\"13\" fontfamily=\"70\" "
    "fontstyle=\"90\" fontweight=\"90\" fontunderlined=\"0\" fontface=\"Lucida Grande\" "
    "alignment=\"1\" parspacingafter=\"10\" parspacingbefore=\"0\" linespacing=\"10\" "
    "margin-left=\"5,4098\" margin-right=\"5,4098\" margin-top=\"5,4098\" "
    "margin-bottom=\"5,4098\"/>\n"
    "</richtext>\n";

}  // namespace pv
