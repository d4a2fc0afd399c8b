#include "demo_set.h"

#include "catalogue/resource_tables.h"

namespace pv::data {

void WriteDemoSet(const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    ResourceTables tables;
    tables.BOOK_NAMES["pali_1"] = "วินยปิฏเก มหาวิภงฺคสฺส ปฐโม ภาโค";
    tables.BOOK_ITEMS["pali"].Put(PackKey(1, 0, 1), {1});
    tables.ROMAN_BOOK_NAMES = {"Pārājikapāḷi"};
    tables.ROMAN_SCRIPT_TITLES[1] = {"Vinayapiṭake", "Pārājikapāḷi"};
    tables.THAI_SCRIPT_TITLES[1] = {"วินยปิฏเก", "ปาราชิกปาฬิ"};
    tables.FIVE_BOOKS_TOC[1] = {{1, 1}, {{1, {1, 1}}}};
    tables.Save(out);
}

}  // namespace pv::data
