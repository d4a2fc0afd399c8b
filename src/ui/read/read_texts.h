// The texts the read folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::read {

// The book list: where to read.
inline constexpr char READ_AT_LABEL[] = "เลือกอ่านที่";
inline constexpr char SIYAMRATH_EQUAL[] = "=สยามรัฐฯ";
inline constexpr char PAGE_FIELD[] = "หน้า: ";
inline constexpr char OR_SPACED[] = "  หรือ  ";
inline constexpr char ITEM_FIELD[] = "ข้อ: ";

// The context menu of a page.
inline constexpr char SEARCH_MENU[] = "ค้นหา";
inline constexpr char COPY_MENU[] = "คัดลอก";
inline constexpr char COPY_REFERENCE_MENU[] = "คัดลอก (อ้างอิง)";
inline constexpr char SELECT_ALL_MENU[] = "เลือกทั้งหมด";
inline constexpr char SHOW_IN_ROMAN_MENU[] = "แสดงเป็นอักษรโรมัน";
inline constexpr char SHOW_IN_THAI_MENU[] = "แสดงเป็นอักษรไทย";
// Copy with the citation of one scheme, and the schemes' names in that menu.
inline constexpr char COPY_CITATION_AS_MENU[] = "คัดลอกพร้อมอ้างอิงแบบ";
inline constexpr char SCHEME_SIAMRATH[] = "สยามรัฐ (เล่ม/ข้อ/หน้า)";
inline constexpr char SCHEME_PTS[] = "PTS (เล่ม หน้า)";
inline constexpr char SCHEME_SC[] = "SuttaCentral (พระสูตร:ตอน)";
inline constexpr char SCHEME_VRI[] = "VRI (ฉัฏฐสังคายนา)";
inline constexpr char SCHEME_MYANMAR[] = "ฉบับพม่า (Myanmar)";

// References typed into the jump fields, and citations.
inline constexpr char REFERENCE_NOT_OPENED[] = "ไปที่อ้างอิงไม่ได้: ";
inline constexpr char NO_CITATION_OF_SCHEME[] = "หน้านี้ไม่มีอ้างอิงแบบ ";
inline constexpr char CITATIONS_SEPARATOR[] = "  ·  ";

// Find in page.
inline constexpr char FIND_IN_PAGE_TITLE[] = "ค้นหาในหน้า";
inline constexpr char FIND_WHAT_LABEL[] = "คำที่ค้นหา:";
inline constexpr char DIRECTION_UP[] = "ขึ้น";
inline constexpr char DIRECTION_DOWN[] = "ลง";
inline constexpr char DIRECTION_LABEL[] = "ทิศทาง";
inline constexpr char FIND_NEXT[] = "ค้นหาถัดไป";

// The commentaries beside the root text.
// One button opens the menu of the commentaries and the translation.
inline constexpr char READ_ALONG_BUTTON[] = "อ่านประกอบ ▾";
inline constexpr char READ_ALONG_TIP[] =
    "อรรถกถา ฎีกา และคำแปล เปิดข้างหน้านี้ (Ctrl+K, Ctrl+Shift+K, Ctrl+E; จากอรรถกถา-ฎีกา: กลับไปที่ข้อของบาลี)";
inline constexpr char COMMENTARY_MENU[] = "อรรถกถาของข้อที่เคอร์เซอร์อยู่";
inline constexpr char SUB_COMMENTARY_MENU[] = "ฎีกาของข้อที่เคอร์เซอร์อยู่";
inline constexpr char NO_COMMENTARY_FOR_EDITION[] = "ฉบับนี้ไม่มีอรรถกถา-ฎีกาเชื่อมโยงรายข้อ";
inline constexpr char COMMENTARY_NOT_INSTALLED[] = "ชุดข้อมูลนี้ไม่มีอรรถกถา-ฎีกา";
inline constexpr char NO_PARAGRAPH_HERE[] = "หน้านี้ไม่มีข้อที่มีเลขข้อ";
inline constexpr char NO_COMMENTARY_FOR_PARAGRAPH[] = "ไม่พบคำอธิบายของข้อ ";
inline constexpr char NO_ROOT_FOR_PARAGRAPH[] = "ข้อนี้ไม่ได้อธิบายข้อใดของพระบาลี";
// The translations beside the Pali.
inline constexpr char TRANSLATION_MENU[] = "คำแปลของหน้านี้ทีละท่อน (SuttaCentral)";
inline constexpr char NO_TRANSLATION_FOR_EDITION[] = "ฉบับนี้ไม่มีคำแปลเทียบเคียงทีละท่อน";
inline constexpr char NO_TRANSLATION_ON_PAGE[] = "หน้านี้ไม่มีคำแปล";
inline constexpr char TRANSLATION_NOT_INSTALLED[] = "ชุดข้อมูลนี้ไม่มีคำแปล";
inline constexpr char CHOOSE_TRANSLATION[] = "เลือกคำแปลที่ต้องการ";

// The reading window's tool bar and a reading panel's own buttons.
inline constexpr char PAGE_BY_PAGE[] = "อ่านทีละหน้า";
inline constexpr char PREVIOUS_PAGE_TIP[] = "หน้าก่อนหน้า (←)";
inline constexpr char NEXT_PAGE_TIP[] = "หน้าถัดไป (→)";
// The script button: the focused Pali page in Thai script or in Roman letters.
inline constexpr char SCRIPT_TOGGLE_LABEL[] = "ก⇄A";
inline constexpr char SCRIPT_TOGGLE_TIP[] = "แสดงหน้าบาลีเป็นอักษรไทย / อักษรโรมัน (Ctrl+T)";
inline constexpr char COMPARE_WITH[] = "เทียบเคียงกับ";
inline constexpr char TOGGLE_BOOK_LIST_TIP[] = "แสดง/ซ่อน หน้าต่างเลือกหนังสือ";
inline constexpr char SEARCH_SELECTION_TIP[] = "ค้นหาจากข้อความที่ถูกเลือก";
inline constexpr char LARGER_FONT_TIP[] = "เพิ่มขนาดตัวหนังสือ";
inline constexpr char SMALLER_FONT_TIP[] = "ลดขนาดตัวหนังสือ";
inline constexpr char SAVE_TO_FILE_TIP[] = "บันทึกข้อมูลลงไฟล์";
inline constexpr char PRINT_CAPTION[] = "พิมพ์หน้าที่ต้องการ";
inline constexpr char DICTIONARIES_LABEL[] = "พจนานุกรม";
inline constexpr char CLOSE_COMPARE_TIP[] = "ปิดหน้าต่างเทียบเคียง";
inline constexpr char MARK_SELECTION_TIP[] = "ระบายสีข้อความที่ถูกเลือก";
inline constexpr char UNMARK_SELECTION_TIP[] = "ลบสีข้อความที่ถูกเลือก";
inline constexpr char SAVE_MARKS_TIP[] = "บันทึกการระบายสีข้อความ";
inline constexpr char CLEAR_MARKS_TIP[] = "ลบบันทึกการระบายสีข้อความทั้งหมด";
inline constexpr char TOGGLE_NOTE_TIP[] = "เปิด/ปิด บันทึกข้อความเพิ่มเติม";
inline constexpr char TOGGLE_HEADER_TIP[] = "เปิด/ปิด ส่วนแสดงด้านบน";
inline constexpr char TIPITAKA_LABEL[] = "พระไตรปิฎก";
inline constexpr char COMPARE_TITLE[] = "เทียบเคียง";

// Not shown: the letter a Thai keyboard layout types on the key of "v", which may end a volume
// number typed into the page box.
inline constexpr char THAI_LAYOUT_V[] = "\u0E2D";

// The reading window's status line, questions and messages.
inline constexpr char NOT_READY_TEXT[] = "ฐานข้อมูลยังจัดทำไม่เสร็จ";
inline constexpr char STAND_IN_TITLE[] = "(ข้อความบาลีแทนคำแปล)";
inline constexpr char PDF_CONVERTER_MISSING_TEXT[] =
    "พิมพ์ไม่ได้ เพราะไม่พบโปรแกรมแปลงเอกสารเป็นไฟล์ PDF (weasyprint)\nโปรดติดตั้งโปรแกรมนี้แล้วลองอีกครั้ง";
inline constexpr char PDF_FAILED_TEXT[] = "พิมพ์ไม่ได้ เพราะสร้างไฟล์ PDF สำหรับพิมพ์ไม่สำเร็จ";
inline constexpr char VOLUME_PREFIX[] = "เล่มที่ ";
inline constexpr char VOLUME_NOT_IN_EDITION[] = " ไม่มีในฉบับนี้ ฉบับนี้มีเล่มที่ ";
inline constexpr char KEYWORDS_ARE[] = "คำค้นหาคือ \"";
inline constexpr char VOLUME_SPACED[] = " เล่มที่ ";
inline constexpr char PAGE_SPACED[] = " หน้าที่ ";
inline constexpr char FIND_REACHED_END[] = "การค้นหาสิ้นสุดแล้ว";
inline constexpr char FIND_NOT_FOUND[] = "ไม่พบคำที่ค้นหา";
inline constexpr char SELECTED_WORD_IS[] = "คำที่เลือกคือ \"";
inline constexpr char ITEM_PREFIX[] = "ข้อที่ ";
inline constexpr char CHOOSE_ITEM_TO_COMPARE[] = "เลือกข้อที่ต้องการเทียบเคียง";
inline constexpr char CHOOSE_PAGES_TO_PRINT[] = "โปรดเลือกหน้าที่ต้องการพิมพ์";
inline constexpr char NO_PDF_VIEWER[] = "ไม่พบโปรแกรมสำหรับเปิดไฟล์ PDF\nไฟล์สำหรับพิมพ์ถูกบันทึกไว้ที่\n";
inline constexpr char SAVE_COPY_QUESTION[] = "\n\nต้องการบันทึกสำเนาไฟล์นี้ไว้ที่อื่นหรือไม่?";
inline constexpr char CHOOSE_FILE[] = "โปรดเลือกไฟล์";
inline constexpr char CANNOT_SAVE_FILE[] = "บันทึกไฟล์ไม่ได้: ";
inline constexpr char CHOOSE_PAGES_TO_SAVE[] = "โปรดเลือกหน้าที่ต้องการบันทึก";
inline constexpr char DATA_INCOMPLETE[] = "เนื่องจากข้อมูลยังไม่สมบูรณ์ กรุณาทดลองใหม่ภายหลัง";
inline constexpr char NO_ORIGINAL_PDF[] = "ไม่พบไฟล์ PDF ต้นฉบับ";
inline constexpr char CLEAR_MARKS_QUESTION[] = "คุณต้องการลบการระบายสีข้อความทั้งหมดหรือไม่?";

// Opening a reading window.
inline constexpr char NOT_READY_DETAIL[] = "ฐานข้อมูลยังจัดทำไม่เสร็จ\n\n";

// The reading window's menus and message boxes.
inline constexpr char BOOKMARK_THIS_PAGE[] = "คั่นหน้านี้";
inline constexpr char NO_PAGE_CHOSEN[] = "หน้ายังไม่ได้ถูกเลือก";

// The foot of the word pop-up (HTML, inside a small font of the theme's secondary colour).
inline constexpr char POPUP_FOOTER_HTML[] = "Digital Pāḷi Dictionary (CC BY-NC 4.0) &nbsp; เปิดเมื่อ: ";
inline constexpr char TRIGGER_HOVER_HTML[] = "<a href=\"trigger:click\">คลิก</a> | <b>ชี้</b>";
inline constexpr char TRIGGER_CLICK_HTML[] = "<b>คลิก</b> | <a href=\"trigger:hover\">ชี้</a>";

}  // namespace pv::ui::read
