// contents: the contents tree of an edition as the reading window's book list shows it, one
// heading a line in reading order.
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/contents.h"
#include "core/utils/thai_text.h"
#include "operations.h"

namespace pv::cli {

int RunContents(const Invocation& in) {
    LoadCatalogue(in, {});
    const auto& args = in.words;
    const Edition* edition = FindEdition(args[1]);
    if (!edition) throw UsageError("EDITION: no edition " + args[1]);
    std::optional<int> volume;
    if (args.size() > 2) volume = Number(args[2], "VOLUME");
    // Read here rather than through the shared copy: a damaged file is an error to report.
    Contents contents = Contents::Read(Cat().resourcesDir / CONTENTS_FILE, edition->Code(), edition->romanScript);
    if (contents.Empty()) throw std::runtime_error(args[1] + " has no contents in this data set");
    if (volume && contents.TopOf(*volume).empty())
        throw UsageError("VOLUME: " + args[1] + " has no contents for volume " + args[2]);
    for (const auto& entry : contents.Entries()) {
        if (volume && entry.volume != *volume) continue;
        // level: 1 the book, 2 to 6 the divisions from the outermost in.
        std::cout << nlohmann::json{{"level", entry.level},
                                    {"title", ToStandardLetters(entry.title)},
                                    {"volume", entry.volume},
                                    {"page", entry.page}}
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    }
    return 0;
}

}  // namespace pv::cli
