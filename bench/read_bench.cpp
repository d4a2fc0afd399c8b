// Reading benchmark: opens 1,000 pages of pali in a row through the read model as a reading
// window does (text, items, the formatter twice), on the data folder beside the program (or the
// one given), and prints the time per page.
//   pothivan_read_bench [DATA_DIR]
#include <chrono>
#include <cstdio>

#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/read/model.h"

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    pv::SetCatalogue(pv::Catalogue::Load(options));
    pv::read::Model model("pali");

    // Pages in reading order from volume 1 on, across volumes, 1,000 in all.
    std::vector<std::pair<int, int>> pages;
    for (int volume = 1; volume <= 45 && pages.size() < 1000; ++volume)
        for (int page = 1, last = model.GetTotalPages(volume); page <= last && pages.size() < 1000; ++page)
            pages.emplace_back(volume, page);
    if (pages.empty()) {
        std::fprintf(stderr, "no pali pages in the data folder\n");
        return 1;
    }
    model.SetCode("pali");  // a fresh engine: nothing cached
    std::size_t characters = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto [volume, page] : pages) {
        characters += model.GetPage(volume, page).size();
        characters += model.GetItems(volume, page).size();
        characters += model.GetFormatter(volume, page).size();
        characters += model.GetFormatter(volume, page).size();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("pali, %zu pages through the read model: %.3f ms per page (%.1f ms in all, %zu bytes)\n", pages.size(),
                seconds * 1000 / double(pages.size()), seconds * 1000, characters);
    return 0;
}
