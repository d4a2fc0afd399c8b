// dict and lookup: the dictionary windows' look-up and the reading panels' word pop-up.
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/dict/dictionary.h"
#include "core/dict/word_lookup.h"
#include "operations.h"

namespace pv::cli {

int RunDict(const Invocation& in) {
    LoadCatalogue(in, {.tables = true});
    const std::string &code = in.words[1], &word = in.words[2];
    auto kind = dict::KindOfName(code);
    if (!kind) throw UsageError("CODE: not a dictionary: '" + code + "' (pali-thai, thai or pali-english)");
    auto dictionary = dict::Dictionary::OpenInstalled(*kind);
    // Opening reports its trouble as text; it is thrown here so that the run ends with exit code
    // 1.
    if (!dictionary->Problem().empty()) throw std::runtime_error(dictionary->Problem());
    auto found = dictionary->LookUp(word);
    // With the replace handler, bytes that are not UTF-8 come out as U+FFFD; the default handler
    // would throw in the middle of the output.
    auto print = [](const nlohmann::json& line) {
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    };
    // The entries are made before anything is printed, so that a failure prints nothing.
    std::vector<nlohmann::json> lines;
    for (const auto& listed : found.words) {
        auto entry = dictionary->EntryOf(listed);
        // A listed word without an entry keeps its place with "entry": null, so the lines still
        // match the row count.
        lines.push_back({{"head", listed.head}, {"entry", entry ? nlohmann::json(*entry) : nlohmann::json()}});
    }
    print({{"rows", found.words.size()}});
    for (const auto& line : lines) print(line);
    return 0;
}

int RunLookup(const Invocation& in) {
    // The word look-up reads its own database, none of the resource tables.
    LoadCatalogue(in, {});
    auto lookup = dict::WordLookup::OpenInstalled();
    if (!lookup->Problem().empty()) throw std::runtime_error("word look-up is not installed: " + lookup->Problem());
    auto found = lookup->LookUp(in.words[1]);
    // Ordered, so the keys come out as they were added, form first; a plain json object would sort
    // them by name.
    auto print = [](const nlohmann::ordered_json& line) {
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    };
    // Printed even when nothing is found: {"rows":0} and exit code 0.
    print({{"rows", found.size()}});
    for (const auto& d : found) {
        nlohmann::ordered_json line = {{"form", d.form},
                                       {"lemma", d.lemma},
                                       {"pos", d.pos},
                                       {"construction", d.construction},
                                       {"meaning", d.meaning}};
        // Present only when true, so a reader has to take a missing key as false.
        if (d.guess) line["guess"] = true;
        print(line);
    }
    return 0;
}

}  // namespace pv::cli
