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

// What is wrong with a reference, after the part typed.
inline constexpr char REFERENCE_UNKNOWN_FORM[] = "อ่านเป็นอ้างอิงไม่ได้";
inline constexpr char REFERENCE_UNKNOWN_BOOK[] = "ไม่มีคัมภีร์ชื่อนี้";
inline constexpr char REFERENCE_NO_SUCH_VOLUME[] = "ไม่มีเล่มนี้";
inline constexpr char REFERENCE_NO_SUCH_PAGE[] = "ไม่มีหน้าหรือข้อนี้ในเล่ม";
// The page typed, then: "ไม่มีข้อ" item, and where the item is.
inline constexpr char REFERENCE_ITEM_NOT_ON_PAGE[] = "หน้านี้ไม่มีข้อ ";
inline constexpr char REFERENCE_ITEM_IS_ON_PAGE[] = " (ข้อนี้อยู่หน้า ";
inline constexpr char REFERENCE_ITEM_NOT_IN_VOLUME[] = " (เล่มนี้ไม่มีข้อนี้)";
inline constexpr char REFERENCE_NO_SUCH_TEXT[] = "ไม่มีพระสูตรหรือท่อนนี้";

}  // namespace pv::ui
