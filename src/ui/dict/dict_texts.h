// The texts the dict folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::dict {

// A dictionary window.
inline constexpr char DICT_SEARCH_LABEL[] = "ค้นหา: ";
inline constexpr char WORDS_HEADING[] = "คำศัพท์";
inline constexpr char TRANSLATION_HEADING[] = "คำแปล";
// Shown in the search box when no face with the Pali letter forms can be set.
inline constexpr char INSTALL_FONT[] = "กรุณาติดตั้งฟอนต์ TF Chiangsaen เพื่อการแสดงผลที่ถูกต้อง";

// The titles of the three dictionary windows.
inline constexpr char PALI_THAI_DICT_TITLE[] = "พจนานุกรม บาลี-ไทย";
inline constexpr char PALI_ENGLISH_DICT_TITLE[] = "Pali-English Dictionary (พจนานุกรม บาลี-อังกฤษ)";

// The word look-up's answers.
inline constexpr char WORD_NOT_FOUND_HTML[] = "</b><br>ไม่พบคำนี้</p>";
// Said above the definitions of a compound split at junctions the look-up guessed.
inline constexpr char SPLIT_GUESS_NOTE[] = "แยกคำประสมโดยการคาดคะเน ส่วนที่แยกอาจไม่ถูกต้อง";

}  // namespace pv::ui::dict
