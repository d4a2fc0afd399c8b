// The texts the shared widgets show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui {

// The font dialog.
// A line of Pali the font dialog shows in the chosen face.
inline constexpr char PREVIEW_TEXT[] = "ตถาคเต เอกนฺตคโต อภิปฺปสนฺโน";
inline constexpr char CHOOSE_FONT_TITLE[] = "เลือกฟอนต์";

// Stand-in editions: the mark their names carry in a choice of editions, and what it means.
inline constexpr char STAND_IN_MARK[] = " *";
inline constexpr char STAND_IN_TIP[] =
    "* ชุดข้อมูลนี้ไม่มีคำแปลของฉบับที่มีเครื่องหมายนี้ ข้อความที่เก็บไว้คือบาลีอักษรไทยของตอนเดียวกัน "
    "(ค้นด้วยคำบาลี)";

}  // namespace pv::ui
