// The texts the search folder's windows show: Thai, shown as they stand through U (texts.h).
#pragma once

namespace pv::ui::search {

// The search window's status line.
inline constexpr char SEARCH_FAILED[] = "ค้นหาไม่สำเร็จ";
// The first row offered under the search box when what is typed is a reference, and what the
// status line says when it leads nowhere.
inline constexpr char GO_TO_OFFER[] = "ไปที่ ";
inline constexpr char GO_TO_FAILED[] = "ไปที่อ้างอิงไม่ได้: ";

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

// The start page of the results area: how to search, example searches, the places last read and
// the editions of the data set.
inline constexpr char START_TITLE[] = "เริ่มต้นใช้งานโพธิวัน";
inline constexpr char START_HOW_HEADING[] = "วิธีค้นหา";
inline constexpr char START_HOW_TEXT[] =
    "พิมพ์คำในช่องค้นหาด้านบนแล้วกด Enter: หลายคำคั่นด้วยช่องว่างหาหน้าที่มีครบทุกคำ, "
    "คำที่คั่นด้วย | หาหน้าที่มีคำใดคำหนึ่ง, ~ หน้าคำหาหน้าที่ไม่มีคำนั้น และ @ หน้าคำบาลีหาทุกรูปคำของคำนั้นในพจนานุกรม "
    "เลือกฉบับที่จะค้นได้ที่ช่อง \"เลือก\" ใต้ช่องค้นหา";
inline constexpr char START_EXAMPLES_HEADING[] = "ลองค้น (คลิกเพื่อค้นในฉบับที่เลือก)";
inline constexpr char EXAMPLE_ONE_WORD[] = "คำเดียว";
inline constexpr char EXAMPLE_ALL_WORDS[] = "หน้าที่มีทั้งสองคำ";
inline constexpr char EXAMPLE_EITHER_WORD[] = "หน้าที่มีคำใดคำหนึ่ง";
// The example searches in the script and language of the chosen edition's text.
inline constexpr const char* THAI_SCRIPT_PALI_EXAMPLES[] = {"นิพฺพาน", "สติ ปญฺญา", "เมตฺตา|กรุณา"};
inline constexpr const char* ROMAN_PALI_EXAMPLES[] = {"nibbāna", "sati paññā", "mettā|karuṇā"};
inline constexpr const char* THAI_EXAMPLES[] = {"นิพพาน", "สติ ปัญญา", "เมตตา|กรุณา"};
// The English translation matches Latin letters whatever their case.
inline constexpr const char* ENGLISH_EXAMPLES[] = {"quenching", "mindfulness wisdom", "love|compassion"};
inline constexpr char START_PLACES_HEADING[] = "หน้าที่เปิดอ่านไว้ล่าสุด";
inline constexpr char START_NO_PLACES[] = "ยังไม่มี หน้าที่เปิดอ่านค้างไว้เมื่อปิดโปรแกรมจะแสดงที่นี่";
inline constexpr char START_VOLUME[] = "เล่ม";
inline constexpr char START_PAGE[] = "หน้า";
inline constexpr char START_EDITIONS_HEADING[] = "ฉบับในชุดข้อมูลนี้";
inline constexpr char START_VOLUMES_UNIT[] = "เล่ม";
inline constexpr char SCRIPT_THAI[] = "อักษรไทย";
inline constexpr char SCRIPT_ROMAN[] = "อักษรโรมัน";
inline constexpr char LANGUAGE_PALI[] = "ภาษาบาลี";
inline constexpr char LANGUAGE_THAI[] = "ภาษาไทย";
inline constexpr char STAND_IN_NOTE[] = "ข้อความแทน: บาลีอักษรไทยแทนคำแปล";

}  // namespace pv::ui::search
