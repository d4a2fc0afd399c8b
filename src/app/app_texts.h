// The texts the start-up shows: Thai, shown as they stand through U (ui/texts.h).
#pragma once

namespace pv::ui {

// Start-up failures.
inline constexpr char CANNOT_START[] = "เริ่มโปรแกรมไม่ได้\n\n";
inline constexpr char TABLES_MISSING[] = "ตารางข้อมูลของโปรแกรมหายไปหรือเสียหาย: ";

}  // namespace pv::ui
