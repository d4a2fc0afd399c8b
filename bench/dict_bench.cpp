// Dictionary benchmark: the look-up on typing as the dictionary windows run it on every change of
// the search box, a word typed one letter at a time in each dictionary, then the entry of the
// first listed word; on the data folder beside the program (or the one given). Prints the time
// per look-up and per entry.
//   pothivan_dict_bench [DATA_DIR]
#include <chrono>
#include <cstdio>

#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/dict/dictionary.h"
#include "core/utils/utf8.h"

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    pv::SetCatalogue(pv::Catalogue::Load(options));
    using pv::dict::Kind;
    // Words typed letter by letter; the last prefixes match few head words, so the scan goes on
    // through the whole table.
    const std::pair<Kind, std::vector<std::string>> typed[] = {
        {Kind::PaliThai, {"ธมฺมจกฺก", "ปญฺญา", "ฐาน", "นิพฺพาน"}},
        {Kind::Thai, {"พระไตรปิฎก", "กรุณา"}},
        {Kind::PaliEnglish, {"Dhammacakka", "paññā", "Ṭhāna", "nibbāna"}},
    };
    for (const auto& [kind, words] : typed) {
        auto dictionary = pv::dict::Dictionary::OpenInstalled(kind);
        if (!dictionary->Problem().empty()) {
            std::fprintf(stderr, "%s\n", dictionary->Problem().c_str());
            return 1;
        }
        int lookups = 0, entries = 0, missing = 0;
        std::size_t listed = 0;
        double lookupSeconds = 0, entrySeconds = 0, slowest = 0;
        for (int round = 0; round < 5; ++round)
            for (const auto& word : words) {
                std::u32string letters = pv::ToU32(word);
                for (std::size_t n = 1; n <= letters.size(); ++n) {
                    auto start = std::chrono::steady_clock::now();
                    auto found = dictionary->LookUp(pv::ToUtf8(letters.substr(0, n)));
                    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    lookupSeconds += s;
                    slowest = std::max(slowest, s);
                    ++lookups;
                    listed += found.words.size();
                    if (found.words.empty()) continue;
                    start = std::chrono::steady_clock::now();
                    auto entry = dictionary->EntryOf(found.words.front());
                    entrySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    ++entries;
                    missing += entry ? 0 : 1;
                }
            }
        std::printf(
            "%s: %d look-ups, %.2f ms each (slowest %.2f ms, %zu words listed); %d entries, %.3f ms each (%d not "
            "found)\n",
            pv::dict::KindName(kind), lookups, lookupSeconds * 1000 / lookups, slowest * 1000, listed, entries,
            entries ? entrySeconds * 1000 / entries : 0.0, missing);
    }
    return 0;
}
