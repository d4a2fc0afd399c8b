// The texts the compare folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::compare {

// The status line of a search with matched item numbers.
inline constexpr char SEARCHING_FOR[] = "กำลังค้นหา ";
inline constexpr char FOUND_PREFIX[] = "พบ ";
inline constexpr char PAIRS_SUFFIX[] = " คู่";
inline constexpr char MATCHING_FAILED[] = "จับคู่เลขข้อไม่สำเร็จ";
inline constexpr char MATCHING[] = "กำลังจับคู่เลขข้อ";

// The search-and-compare window.
inline constexpr char OPEN_TO_READ[] = "เปิดอ่าน";
inline constexpr char DELETE_HISTORY_QUESTION[] = "คุณต้องการลบการประวัตินี้หรือไม่?";

}  // namespace pv::ui::compare
