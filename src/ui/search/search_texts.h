// The texts the search folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::search {

// The search window's status line.
inline constexpr char SEARCH_FAILED[] = "ค้นหาไม่สำเร็จ";

// The search window's tool bar.
inline constexpr char BUDDHAWAJ_ONLY[] = "เฉพาะพุทธวจน";
inline constexpr char INSERT_LETTER_TIP[] = "ใส่อักษร ";
inline constexpr char PREVIOUS_RESULTS_TIP[] = "หน้าผลการค้นหาก่อนหน้า (Alt+←)";
inline constexpr char NEXT_RESULTS_TIP[] = "หน้าผลการค้นหาถัดไป (Alt+→)";
inline constexpr char ACCOUNT_TIP[] = "บัญชี / ซิงก์คลาวด์";
inline constexpr char DATA_FOLDER_TIP[] = "ตั้งค่าตำแหน่งเก็บข้อมูล";
inline constexpr char NEW_WINDOW_EACH_TIME[] = "เปิดหน้าใหม่ทุกครั้ง";
inline constexpr char BUDDHAWAJ_ONLY_TIP[] = "ค้นหาเฉพาะข้อความที่เป็นพระพุทธพจน์ (คำตรัสของพระพุทธเจ้า)";
inline constexpr char LOOSE_MATCH[] = "ไม่เคร่งครัด";
inline constexpr char LOOSE_MATCH_TIP[] = "ค้นคำบาลีโดยไม่คำนึงถึงเครื่องหมายกำกับเสียงและการสะกดนิคหิต (ฉบับบาลี)";
inline constexpr char BUDDHAWAJ_UNAVAILABLE_TIP[] = "ฉบับที่เลือกไม่ได้แยกพุทธวจนไว้ ตัวเลือกนี้ใช้ได้เฉพาะฉบับที่แยกไว้";

// The search window's menus and progress box.
inline constexpr char WORKING_CANCEL_ALLOWED[] = "กำลังทำงาน กดยกเลิกได้ ข้อมูลเดิมจะไม่เปลี่ยนแปลง";

}  // namespace pv::ui::search
