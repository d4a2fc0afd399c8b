// goto and cite: the reading window's jump to a reference of any scheme, and its "copy citation
// as", on the same citation engine.
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/cite/citations.h"
#include "core/read/model.h"
#include "operations.h"

namespace pv::cli {

// The edition is checked before the catalogue is loaded, so a wrong code is reported at once. That
// is wrong usage; a reference that leads nowhere is an ordinary failure and returns 1.
int RunGoTo(const Invocation& in) {
    std::string edition = in.edition ? *in.edition : PivotEdition().Code();
    if (!FindEdition(edition)) throw UsageError("--edition: no edition " + edition);
    LoadCatalogue(in, {.tables = true});
    cite::Citations citations(Cat().resourcesDir);
    auto found = citations.GoTo(in.words[1], edition);
    if (!found.location) {
        std::cerr << "pothivan-cli: " << found.error << "\n";
        return 1;
    }
    const auto& at = *found.location;
    nlohmann::json out = {
        {"scheme", cite::SchemeCode(at.scheme)}, {"edition", at.edition}, {"volume", at.volume}, {"page", at.page}};
    // An item of 0 means that the reference names none; the key is then left out.
    if (at.item) out["item"] = at.item;
    std::cout << out.dump() << "\n";
    return 0;
}

int RunCite(const Invocation& in) {
    const auto& args = in.words;
    int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE");
    if (!FindEdition(args[1])) throw UsageError("EDITION: no edition " + args[1]);
    LoadCatalogue(in, {.tables = true});
    read::Model model(args[1]);
    int pages = model.GetTotalPages(volume);
    // Zero or fewer pages marks a volume the edition does not have. This goes before the page
    // check, whose message would otherwise speak of "pages 1 to 0".
    if (pages <= 0) throw UsageError("VOLUME: " + args[1] + " has no volume " + args[2]);
    // Pages count from 1 and the last is included: of 400 pages, 1 and 400 pass, 0 and 401 do not.
    if (page < 1 || page > pages)
        throw UsageError("PAGE: volume " + args[2] + " has pages 1 to " + std::to_string(pages) + ", not " + args[3]);
    cite::Citations citations(Cat().resourcesDir);
    auto list = citations.Cite(args[1], volume, page);
    // A page without any citation prints nothing and still succeeds.
    for (const auto& c : list)
        std::cout << nlohmann::json{{"scheme", cite::SchemeCode(c.scheme)}, {"text", c.text}}.dump() << "\n";
    return 0;
}

}  // namespace pv::cli
