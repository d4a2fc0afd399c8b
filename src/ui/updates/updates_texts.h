// The texts the updates folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::updates {

// The database update dialog.
// Title of the database update message boxes.
inline constexpr char MSGBOX_TITLE[] = "Pothivan — อัปเดตฐานข้อมูล";
inline constexpr char UPDATE_DIALOG_TITLE[] = "อัปเดตฐานข้อมูล";
inline constexpr char UPDATES_FOUND_QUESTION[] = "พบการอัปเดต %d รายการ ต้องการติดตั้งหรือไม่?";
inline constexpr char DATABASE_COLUMN[] = "ฐานข้อมูล";
inline constexpr char FROM_COLUMN[] = "จาก";
inline constexpr char TO_COLUMN[] = "ถึง";
inline constexpr char STATUS_COLUMN[] = "สถานะ";
inline constexpr char WAITING_TO_INSTALL[] = "รอติดตั้ง";
inline constexpr char INSTALL_UPDATES[] = "ติดตั้งอัปเดต";
inline constexpr char INSTALLING_UPDATES[] = "กำลังติดตั้งอัปเดต...";
inline constexpr char UPDATE_SUCCEEDED[] = "สำเร็จ";
inline constexpr char UPDATE_FAILED_PREFIX[] = "ผิดพลาด: ";
inline constexpr char INSTALLED_COUNT[] = "ติดตั้งอัปเดตสำเร็จ %d รายการ";
inline constexpr char SUCCEEDED_FAILED_COUNTS[] = "สำเร็จ %d ผิดพลาด %d";

}  // namespace pv::ui::updates
