// How a window shows its texts, the one way for all of them:
// - T: a message id through the message catalogue (resources-src/locale/th.po).
// - U: a Thai text written in the code, UTF-8, shown as it stands. Such a text is a named constant
//   of its window folder's texts header (read/read_texts.h, search/search_texts.h, ...), or below
//   when windows of more than one folder show it; code elsewhere in src/ui and src/app (the
//   start-up) names the constant and never writes the Thai itself. A text with a number or a
//   name spliced in is its pieces as constants plus the splice (or a constant with %d for Fill).
// - S: what a person typed (or any wxString) back as UTF-8.
// wxString("..."), _(), wxT(), wxString::FromUTF8 and utf8_string() are not used for texts
// outside this header. scripts/check-texts.py (check_texts in scripts/setup.sh) enforces both.
#pragma once

#include <string>

#include <wx/string.h>

#include "core/catalogue/i18n.h"

namespace pv::ui {

inline wxString U(const std::string& text) { return wxString::FromUTF8(text); }
inline wxString U(const char* text) { return wxString::FromUTF8(text); }
inline wxString T(const char* messageId) { return U(Tr(messageId)); }
inline std::string S(const wxString& text) { return text.utf8_string(); }

// Texts that windows of more than one folder show.
inline constexpr char ACCOUNT_TITLE[] = "บัญชีผู้ใช้";
inline constexpr char CLOSE_BUTTON[] = "ปิด";
inline constexpr char CANCEL_BUTTON[] = "ยกเลิก";
inline constexpr char DELETE_BUTTON[] = "ลบ";
inline constexpr char SEARCH_FAILED_PREFIX[] = "ค้นหาไม่สำเร็จ: ";
// Status text when data.sqlite cannot keep the search history.
inline constexpr char HISTORY_NOT_SAVED[] = "บันทึกประวัติการค้นหาไม่ได้";
inline constexpr char CONFIRM_DELETE_TITLE[] = "ยืนยันการลบ";
// The search-and-compare window's title and the button that opens it.
inline constexpr char SEARCH_AND_COMPARE_TITLE[] = "ค้นหาพร้อมจับคู่เลขข้อ";
inline constexpr char FIND_NOTES_TITLE[] = "ค้นหาบันทึกข้อความเพิ่มเติม";
inline constexpr char ERROR_TITLE[] = "พบข้อผิดพลาด";
inline constexpr char MARKS_TITLE[] = "รายการไฮไลท์";
inline constexpr char RANGE_TO[] = " ถึง ";
inline constexpr char CHOOSE_LABEL[] = "เลือก";
inline constexpr char CHANGE_FONT_TIP[] = "เปลี่ยนรูปแบบตัวหนังสือ";
inline constexpr char THAI_DICT_NAME[] = "พจนานุกรม ภาษาไทย ฉบับราชบัณฑิตยสถาน";
inline constexpr char TOOLS_LABEL[] = "เครื่องมือ";
inline constexpr char BOOKMARKS_TIP[] = "ที่คั่นหน้า";
inline constexpr char PALI_THAI_DICT_TIP[] = "พจนานุกรมบาลี-ไทย";
inline constexpr char PALI_ENGLISH_DICT_TIP[] = "พจนานุกรมบาลี-อังกฤษ";
inline constexpr char BACKGROUND_LABEL[] = "สีพื้นหลัง";
inline constexpr char THEME_WHITE[] = "ขาว";
inline constexpr char THEME_LIGHT_BROWN[] = "น้ำตาลอ่อน";
inline constexpr char THEME_DARK[] = "มืด";
inline constexpr char THEME_DESKTOP[] = "ตามเดสก์ท็อป";
inline constexpr char MANAGE_BOOKMARKS[] = "จัดการคั่นหน้า";

}  // namespace pv::ui
