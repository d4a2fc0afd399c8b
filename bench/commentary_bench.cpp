// Commentary benchmark: what the reading window does when it opens a root page's commentary
// beside it (the paragraph under the caret, its pivot position, the explaining paragraph, that
// commentary page and its paragraphs), on Majjhima pages of the data folder beside the program (or
// the one given); prints the time of the first opening (a fresh commentary engine, as a new panel
// has) and of each following one, against the 50 ms a reader may wait and against reading a page.
//   pothivan_commentary_bench [DATA_DIR]
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/read/commentary_links.h"
#include "core/read/model.h"

namespace {
constexpr double BUDGET_MS = 50;

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    pv::SetCatalogue(pv::Catalogue::Load(options));
    const pv::Edition* commentary = pv::CommentaryOf("pali", 1);
    if (!commentary || !std::filesystem::exists(pv::Cat().DatabasePath(commentary->layout.file))) {
        std::fprintf(stderr, "the data folder has no commentaries (a set built without cst-commentary)\n");
        return 1;
    }
    pv::read::Model root("pali");
    std::vector<std::pair<int, int>> pages;  // the Majjhima's pages with items
    for (int volume = 12; volume <= 14; ++volume)
        for (int page = 1, last = root.GetTotalPages(volume); page <= last && pages.size() < 300; page += 3)
            if (!root.GetItems(volume, page).empty()) pages.emplace_back(volume, page);
    if (pages.empty()) {
        std::fprintf(stderr, "no Majjhima pages in the data folder\n");
        return 1;
    }
    std::size_t bytes = 0;
    auto open = [&](pv::read::Model& model, int volume, int page) {
        auto* engine = dynamic_cast<pv::read::CommentaryEngine*>(&model.CurrentEngine());
        int item = pv::read::ItemAtOffset(root, volume, page, 200).value_or(0);
        auto place = engine->PlaceOfPivot(root.ConvertToPivot(volume, page, item));
        if (!place) return;
        bytes += model.GetPage(place->volume, place->page).size();
        bytes += model.GetTitle(place->volume).size();
        bytes += engine->ParagraphsOnPage(place->volume, place->page).size();
    };
    auto start = Clock::now();
    pv::read::Model first(commentary->Code());
    open(first, pages[0].first, pages[0].second);
    double firstMs = Ms(start);
    start = Clock::now();
    for (auto [volume, page] : pages) open(first, volume, page);
    double eachMs = Ms(start) / double(pages.size());
    // The reference: reading the root page itself.
    start = Clock::now();
    for (auto [volume, page] : pages) bytes += root.GetPage(volume, page).size();
    double pageMs = Ms(start) / double(pages.size());
    std::printf("commentary panel on %zu Majjhima pages: first %.2f ms, then %.3f ms each (%zu bytes)\n", pages.size(),
                firstMs, eachMs, bytes);
    std::printf("ratio to the 50 ms a reader may wait: first %.3f, each %.4f; to reading the root page: %.1f\n",
                firstMs / BUDGET_MS, eachMs / BUDGET_MS, pageMs > 0 ? eachMs / pageMs : 0.0);
    return firstMs <= BUDGET_MS ? 0 : 1;
}
