// The texts the dialogs folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::dialogs {

// The note and highlight lists and the note editor.
inline constexpr char READ_BUTTON[] = "อ่าน";
inline constexpr char DELETE_PAGE_NOTE_QUESTION[] = "คุณต้องการลบบันทึกข้อความของหน้านี้หรือไม่?";
inline constexpr char DELETE_NOTE_FAILED[] = "ลบบันทึกไม่สำเร็จ\n\n";
inline constexpr char DELETE_MARK_QUESTION[] = "คุณต้องการลบการระบายสีข้อความนี้หรือไม่?";
inline constexpr char DELETE_FAILED[] = "ลบไม่สำเร็จ\n\n";
inline constexpr char NOTE_TITLE[] = "จดบันทึก";
inline constexpr char SAVE_BUTTON[] = "บันทึก";

// The bookmark dialogs and the bookmark manager.
inline constexpr char EDITION_WORD[] = "ฉบับ";
inline constexpr char BOOKMARKS_OF[] = "ที่คั่นหน้าของ";
inline constexpr char BOOKMARK_DETAILS_TITLE[] = "โปรดใส่ข้อมูลของคั่นหน้า";
inline constexpr char EDITION_FIELD[] = "ฉบับ :";
inline constexpr char REMARK_FIELD[] = "หมายเหตุ :";
inline constexpr char FOLDER_FIELD[] = "กลุ่ม :";
inline constexpr char TOP_FOLDER[] = "หลัก";
inline constexpr char CHOOSE_FOLDER_TITLE[] = "เลือกกลุ่ม";
inline constexpr char OK_BUTTON[] = "ตกลง";
inline constexpr char BOOKMARK_MANAGER_TITLE[] = "ตัวจัดการที่คั่นหน้า";
inline constexpr char NEW_FOLDER[] = "สร้างกลุ่ม";
inline constexpr char MOVE_FOLDER[] = "ย้ายกลุ่ม";
inline constexpr char EDIT_BUTTON[] = "แก้ไข";
inline constexpr char ENTER_FOLDER_NAME[] = "กรุณาป้อนชื่อกลุ่ม";
inline constexpr char RENAME_FOLDER[] = "เปลี่ยนชื่อกลุ่ม";
inline constexpr char ENTER_BOOKMARK_TEXT[] = "กรุณาป้อนข้อมูลของคั่นหน้า";
inline constexpr char CHANGE_BOOKMARK_TEXT[] = "เปลี่ยนข้อความคั่นหน้า";
inline constexpr char DELETE_BOOKMARK_QUESTION[] = "คุณต้องการลบการจดจำนี้หรือไม่? (ถ้าลบกลุ่ม การจดจำทั้งหมดในกลุ่มจะถูกลบไปด้วย)";

// The choice of pages to print or save.
inline constexpr char FIELD_REQUIRED[] = "ช่องนี้ไม่สามารถเว้นว่างได้";
inline constexpr char VOLUME_HAS[] = "เล่มนี้มี ";
inline constexpr char PAGES_TYPE_FROM_ONE_TO[] = " หน้า โปรดพิมพ์เลขหน้าตั้งแต่ ๑ ถึง ";
inline constexpr char PAGE_LABEL[] = "หน้า";
inline constexpr char SHOW_PAGE_SEPARATORS[] = "แสดงเลขคั่นหน้า";
inline constexpr char ORIGINAL_PDF[] = "ไฟล์ต้นฉบับ (PDF)";

// The choice of a new folder for the user data.
inline constexpr char CHOOSE_DATA_FOLDER_TITLE[] = "โปรดเลือกตำแหน่งเก็บข้อมูลใหม่";
inline constexpr char COPY_DATA_TO_NEW_FOLDER[] = "สำเนาข้อมูลเดิมไปยังตำแหน่งใหม่";

}  // namespace pv::ui::dialogs
