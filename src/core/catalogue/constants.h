// Fixed facts of the catalogue: file names, images, fixed tables and service paths; the editions
// are described in editions.h. Everything that depends on the machine or on build.toml lives in
// Catalogue (catalogue.h); command and control numbers of windows live in ui/ui_constants.h.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace pv {

inline constexpr const char* VERSION = "3.2.3";
inline constexpr const char* APP_NAME = "Pothivan";
inline constexpr const char* APP_AUTHOR = "Quillor";

// Shipped dictionary databases (in resourcesDir); the editions' databases are in the edition
// table (editions.h).
inline constexpr const char* PALI_DICT_DB = "p2t_dict.sqlite";
inline constexpr const char* THAI_DICT_DB = "thaidict.sqlite";
inline constexpr const char* ENGLISH_DICT_DB = "pali-english.sqlite";

// Window kinds whose theme is stored per kind.
inline constexpr const char* SEARCH = "search";
inline constexpr const char* READ = "read";

// Folders beside the program and in the user data directory.
inline constexpr const char* RESOURCES_DIR_NAME = "resources";
inline constexpr const char* FONTS_DIR_NAME = "fonts";
inline constexpr const char* BUILD_TOML = "build.toml";
inline constexpr const char* NOTES_DIR = "notes";
inline constexpr const char* MARKS_DIR = "marks";
inline constexpr const char* BOOKMARKS_DIR = "favs";
inline constexpr const char* CONFIG_DIR = "config";
inline constexpr const char* USER_DB_DIR_NAME = "databases";
inline constexpr const char* DATA_PATH_CFG = "data_path.cfg";

// Images in resourcesDir.
inline constexpr const char* SEARCH_IMAGE = "search.png";
inline constexpr const char* NIKHAHIT_IMAGE = "nikhahit.gif";
inline constexpr const char* THOTHAN_IMAGE = "thothan.gif";
inline constexpr const char* YOYING_IMAGE = "yoying.gif";
inline constexpr const char* FONTS_IMAGE = "fonts.png";
inline constexpr const char* LEFT_IMAGE = "left.png";
inline constexpr const char* RIGHT_IMAGE = "right.png";
inline constexpr const char* READ_IMAGE = "read.png";
inline constexpr const char* IMPORT_IMAGE = "import.png";
inline constexpr const char* EXPORT_IMAGE = "export.png";
inline constexpr const char* SETTING_IMAGE = "setting.png";
inline constexpr const char* ICON_IMAGE = "pothi_64_icon.ico";
inline constexpr const char* FILE_DELETE_IMAGE = "file_delete.png";
inline constexpr const char* STAR_IMAGE = "star.png";
inline constexpr const char* NOTES_IMAGE = "edit-notes.png";
inline constexpr const char* ACCOUNT_IMAGE = "account.png";
inline constexpr const char* THAI_DICT_IMAGE = "thaidict.png";
inline constexpr const char* PALI_DICT_IMAGE = "palidict.png";
inline constexpr const char* ENGLISH_DICT_IMAGE = "palieng.png";
inline constexpr const char* SEARCH_AND_COMPARE_IMAGE = "zoom_paper.png";
inline constexpr const char* SEARCH_AND_COMPARE_ICON = "zoom_paper.ico";
inline constexpr const char* DICT_ICON = "dict.ico";
inline constexpr const char* LAYOUT_IMAGE = "layout.gif";
inline constexpr const char* INC_IMAGE = "fontSizeUp.gif";
inline constexpr const char* DEC_IMAGE = "fontSizeDown.gif";
inline constexpr const char* SAVE_IMAGE = "save.png";
inline constexpr const char* PRINT_IMAGE = "print.png";
inline constexpr const char* YELLOW_IMAGE = "yellow.png";
inline constexpr const char* MARK2_IMAGE = "mark2.png";
inline constexpr const char* MARK3_IMAGE = "mark3.png";
inline constexpr const char* MARK4_IMAGE = "mark4.png";
inline constexpr const char* MARK5_IMAGE = "mark5.png";
inline constexpr const char* WHITE_IMAGE = "white.png";
inline constexpr const char* CLEAR_IMAGE = "clear.png";
inline constexpr const char* ABOUT_IMAGE = "about.png";
inline constexpr const char* HEADER_IMAGE = "header.png";
inline constexpr const char* OK_IMAGE = "ok.png";
inline constexpr const char* NOT_OK_IMAGE = "not_ok.png";

// Every image file the application loads, for checks of the resources folder.
extern const std::vector<std::string> ALL_IMAGES;

// Resource table files.
inline constexpr const char* BOOK_NAME_FILE = "book_name.pvt";
inline constexpr const char* BOOK_ITEM_FILE = "book_item.pvt";
inline constexpr const char* MAPS_FILE = "maps.pvt";
inline constexpr const char* MC_MAP_FILE = "mc_map.pvt";
inline constexpr const char* MS_MAP_FILE = "ms_map.pvt";
inline constexpr const char* CT_ITEMS_FILE = "ct_items.json";
inline constexpr const char* BT_TOC_FILE = "bt_toc.json";
inline constexpr const char* TOC_TH_FILE = "toc_th.json";
inline constexpr const char* TITLES_RM_FILE = "titles_rm.json";
inline constexpr const char* TITLES_TH_FILE = "titles_th.json";
inline constexpr const char* ROMAN_NAMES_FILE = "roman_names.txt";
inline constexpr const char* MAP_CST_FILE = "map_cst.json";
inline constexpr const char* MAP_CST_R_FILE = "map_cst_r.json";

extern const std::vector<std::string> RESOURCE_TABLE_FILES;

// Fixed tables.
extern const std::array<std::string, 3> SECTION_THAI_NAMES;
extern const std::array<std::string, 3> SECTION_PALI_NAMES;
extern const std::array<std::string, 5> FIVE_BOOKS_NAMES;
extern const std::map<int, int> FIVE_BOOKS_PAGES;
extern const std::map<int, std::vector<std::string>> FIVE_BOOKS_SECTIONS;
extern const char* const XML_NOTE_TEMPLATE;

inline constexpr int ITEMS_PER_PAGE = 20;
inline constexpr int MODE_ALL = 0;
inline constexpr int MODE_CUSTOM = 1;
inline constexpr int UP = 0;
inline constexpr int DOWN = 1;

struct FooterStyle {
    const char* colour;
    int smaller;
};
inline constexpr FooterStyle FOOTER_STYLE = {"#3CBF3F", 4};

// The Thai face shipped in fonts/ (file "<face>.ttf"): it draws the Pali letter forms and the
// phinthu, for the reading panels and the printed pages.
inline constexpr const char* SHIPPED_THAI_FACE = "Loma";

inline constexpr char32_t NIKHAHIT_CHAR = U'\uF711';
inline constexpr char32_t THOTHAN_CHAR = U'\uF700';
inline constexpr char32_t YOYING_CHAR = U'\uF70F';

// Fixed paths of the service endpoints; the hosts are settings (Catalogue).
inline constexpr const char* LATEST_INFO_PATH = "/api/version.json";
inline constexpr const char* LATEST_INFO_FALLBACK_PATH = "/data/pothivan/latest.json";
inline constexpr const char* PATCH_INDEX_PATH = "/data/pothivan/pc/patches/patches.toml";
inline constexpr const char* PALI_PDF_QUERY = "?volume=%d&start=%d&end=%d";

}  // namespace pv
