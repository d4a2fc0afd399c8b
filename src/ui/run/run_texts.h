// The texts the run folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui {

// The main frame's Tools menu and the manual update check.
inline constexpr char CHECK_UPDATES_MENU[] = "ตรวจสอบอัปเดตฐานข้อมูล";
inline constexpr char NOT_AVAILABLE_SUFFIX[] = ": ยังไม่พร้อมใช้งานในรุ่นนี้";
inline constexpr char CHECKING_UPDATES[] = "กำลังตรวจสอบการอัปเดต...";
inline constexpr char CAUSE_PREFIX[] = "\nสาเหตุ: ";
inline constexpr char ALL_UP_TO_DATE[] = "ฐานข้อมูลทั้งหมดเป็นเวอร์ชันล่าสุดแล้ว";
inline constexpr char READ_WINDOW_NAME[] = "หน้าต่างอ่าน";
// The first line of the manual check's message when the check could not be made.
inline constexpr char UPDATE_CHECK_FAILED[] = "ตรวจสอบการอัปเดตฐานข้อมูลไม่ได้ในขณะนี้";

}  // namespace pv::ui
