// The texts the commands folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::commands {

// The data export, import and move of the application's commands.
inline constexpr char EXPORT_CANCELLED[] = "ยกเลิกการส่งออกข้อมูลแล้ว";
inline constexpr char EXPORT_FAILED[] = "ส่งออกข้อมูลไม่สำเร็จ\n\n";
inline constexpr char IMPORT_CANCELLED[] = "ยกเลิกการนำเข้าข้อมูลแล้ว ข้อมูลเดิมไม่เปลี่ยนแปลง";
inline constexpr char IMPORT_FAILED[] = "นำเข้าข้อมูลไม่สำเร็จ ข้อมูลเดิมไม่เปลี่ยนแปลง\n\n";
inline constexpr char NOT_IMPORTED_PREFIX[] = "\n\nนำเข้าไม่ได้ ";
inline constexpr char NOT_IMPORTED_SUFFIX[] = " รายการ รายละเอียดอยู่ในไฟล์ error.log";
inline constexpr char FULL_PATH_REQUIRED[] = "กรุณาเลือกโฟลเดอร์ด้วยตำแหน่งเต็ม";
inline constexpr char FOLDER_INSIDE_OLD[] = "ไม่สามารถเลือกโฟลเดอร์ที่อยู่ภายในตำแหน่งเก็บข้อมูลเดิมได้";
inline constexpr char MOVE_DATA_FAILED[] = "เปลี่ยนตำแหน่งเก็บข้อมูลไม่สำเร็จ\n\n";
inline constexpr char RESTART_TO_APPLY[] = "โปรแกรมจะปิดตัวเพื่อตั้งค่าใหม่ กรุณาเปิดโปรแกรมใหม่อีกครั้ง";
inline constexpr char SETTINGS_CHANGED_TITLE[] = "การตั้งค่าใหม่สำเร็จแล้ว";

}  // namespace pv::ui::commands
