// Word look-up benchmark: every word token of the Thai-script Pali edition (all its volumes) is
// looked up as a reader's click would look it up. Prints the share of tokens resolved per Pitaka
// and overall, and the time per look-up against a single form query of the same database (the
// reference). Each distinct token is looked up once and counted as often as it occurs.
//   pothivan_word_lookup_bench [DATA_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/dict/word_lookup.h"

namespace {

// The Pitaka of a volume of the Pali edition: Vinaya 1-8, Suttanta 9-33, Abhidhamma 34-45.
int Basket(int volume) { return volume <= 8 ? 0 : volume <= 33 ? 1 : 2; }
const char* const BASKETS[] = {"Vinaya", "Suttanta", "Abhidhamma"};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    options.loadTables = false;
    pv::SetCatalogue(pv::Catalogue::Load(options));
    auto lookup = pv::dict::WordLookup::OpenInstalled();
    if (!lookup->Problem().empty()) {
        std::fprintf(stderr, "%s\n", lookup->Problem().c_str());
        return 1;
    }

    // Tokens: the runs between white space; those with no Pali letter (numbers, marks) are not words.
    struct Counts {
        long tokens[3] = {0, 0, 0};
    };
    std::unordered_map<std::string, Counts> tokens;
    std::set<int> volumes;
    {
        SQLite::Database pali((pv::Cat().resourcesDir / "pali.sqlite").string(), SQLite::OPEN_READONLY);
        SQLite::Statement pages(pali, "SELECT volume, content FROM main");
        while (pages.executeStep()) {
            const int volume = std::stoi(pages.getColumn(0).getString());
            volumes.insert(volume);
            const std::string content = pages.getColumn(1).getString();
            std::size_t at = 0;
            while (at < content.size()) {
                auto begin = content.find_first_not_of(" \t\r\n", at);
                if (begin == std::string::npos) break;
                auto end = content.find_first_of(" \t\r\n", begin);
                if (end == std::string::npos) end = content.size();
                tokens[content.substr(begin, end - begin)].tokens[Basket(volume)]++;
                at = end;
            }
        }
    }

    long words[3] = {0, 0, 0}, resolved[3] = {0, 0, 0};
    long lookups = 0, distinctResolved = 0;
    double total = 0, slowest = 0;
    std::vector<double> times;
    times.reserve(tokens.size());
    std::string slowestWord;
    for (const auto& [token, counts] : tokens) {
        if (pv::dict::Clean(token).word.empty()) continue;
        auto start = std::chrono::steady_clock::now();
        bool found = !lookup->LookUp(token).empty();
        double s = Seconds(start);
        total += s;
        times.push_back(s);
        if (s > slowest) {
            slowest = s;
            slowestWord = token;
        }
        ++lookups;
        distinctResolved += found ? 1 : 0;
        for (int b = 0; b < 3; ++b) {
            words[b] += counts.tokens[b];
            if (found) resolved[b] += counts.tokens[b];
        }
    }
    std::sort(times.begin(), times.end());

    // The reference: one indexed query of a form, as the look-up's simplest step.
    SQLite::Database dpd((pv::Cat().resourcesDir / pv::dict::DPD_DB).string(), SQLite::OPEN_READONLY);
    SQLite::Statement probe(dpd, "SELECT 1 FROM form WHERE form = ? LIMIT 1");
    const char* const forms[] = {"dhammassa", "bhikkhave", "buddhānaṁ", "xyzzy", "gacchati"};
    const int probes = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < probes; ++i) {
        probe.reset();
        probe.bind(1, forms[i % 5]);
        probe.executeStep();
    }
    const double reference = Seconds(start) / probes;

    std::printf("pali edition: %zu volumes, %ld word tokens, %ld distinct\n", volumes.size(),
                words[0] + words[1] + words[2], lookups);
    long allWords = 0, allResolved = 0;
    for (int b = 0; b < 3; ++b) {
        std::printf("  %-10s %9ld tokens, %5.1f %% resolved\n", BASKETS[b], words[b],
                    words[b] ? 100.0 * double(resolved[b]) / double(words[b]) : 0.0);
        allWords += words[b];
        allResolved += resolved[b];
    }
    std::printf("  %-10s %9ld tokens, %5.1f %% resolved (target 90 %%); distinct words %.1f %% resolved\n", "overall",
                allWords, 100.0 * double(allResolved) / double(allWords),
                100.0 * double(distinctResolved) / double(lookups));
    const double mean = total / double(lookups);
    std::printf("look-up: %.3f ms each (median %.3f, 99th percentile %.3f, slowest %.3f ms: %s; target 1 ms)\n",
                mean * 1000, times[times.size() / 2] * 1000, times[times.size() * 99 / 100] * 1000, slowest * 1000,
                slowestWord.c_str());
    std::printf("reference: one form query %.4f ms; a look-up costs %.1f of them\n", reference * 1000,
                mean / reference);
    return 0;
}
