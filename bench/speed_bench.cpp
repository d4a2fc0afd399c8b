// The whole path, in one run so that the ratios hold on a busy machine:
//   search   pothivan-cli search EDITION QUERY --page 1 (results, section counts and the first
//            result page with its excerpts), a whole process, against `grep -c -F` over a dump
//            of the edition's page text; the output is checked against the --plain statement's
//   start    first output of pothivan-cli page / dict / lookup / goto / cite against empty processes
//   compare  the matching of a search-and-compare (pali ธมฺม / thai ~ภิกฺขุ) in this process
//   memory   this process's resident memory after a "|" search in every edition in turn, each
//            model keeping its results and its first result page
//   words    the words offered as a query is typed (WordList::Complete) in the largest editions,
//            each key's time against the 20 ms a key may take; the making of each list
// Medians of RUNS runs (default 5); POTHIVAN_BENCH_CLI names another pothivan-cli to time.
//   pothivan_speed_bench [DATA_DIR [RUNS [SECTION...]]]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/compare/matching.h"
#include "core/search/edition_models.h"
#include "core/search/word_list.h"
#include "grep_reference.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

struct ProcessRun {
    double firstOutputMs = -1, exitMs = -1;
    std::string output;
    int status = -1;
};

// Runs a program with its standard output in a pipe: the time to its first output byte and to
// its exit, from just before the spawn. posix_spawn does not copy this process's memory map (a
// fork of a process holding the tables would add its own milliseconds to every figure).
ProcessRun Run(const std::vector<std::string>& argv, bool keepOutput) {
    ProcessRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t child = -1;
    int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        if (run.firstOutputMs < 0) run.firstOutputMs = Ms(t0, Clock::now());
        if (keepOutput) run.output.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    waitpid(child, &run.status, 0);
    run.exitMs = Ms(t0, Clock::now());
    return run;
}

struct Settings {
    std::string cli, data;
    int runs = 5;
};

void SearchSection(const Settings& s) {
    struct Query {
        const char *code, *form, *keywords;
        // The text grep counts instead of the keywords' first (an "@" word's most common form),
        // and a switch of the search (--loose).
        const char* grepText = nullptr;
        const char* option = nullptr;
    };
    const Query queries[] = {
        {"pali", "rare word", "อนิจฺจา"},
        {"pali", "common word", "ธมฺม"},
        {"pali", "letter", "ก"},
        {"pali", "alternatives", "ธมฺม|นิพฺพาน"},
        {"pali", "conjunction", "เอวํ+เม"},
        {"pali", "exclusion", "ธมฺม ~ภิกฺขุ"},
        {"thai", "rare word", "อนิจฺจา"},
        {"thai", "common word", "ธมฺม"},
        {"thai", "letter", "ก"},
        {"thai", "alternatives", "ธมฺม|นิพฺพาน"},
        {"thai", "conjunction", "เอวํ+เม"},
        {"thai", "exclusion", "ธมฺม ~ภิกฺขุ"},
        {"thaibt", "v: range", "v:1-3 ภิกฺขุ"},
        // Every form of a word, and loose matching: against grep of one plain form.
        {"pali", "@ word", "@ธมฺม", "ธมฺโม"},
        {"pali", "loose", "sankamati", "สงฺกมติ", "--loose"},
        {"romanct", "@ word", "@dhamma", "dhammo"},
        {"romanct", "loose", "sankamati", "saṅkamati", "--loose"},
    };
    std::printf("\n== search: pothivan-cli search EDITION QUERY --page 1, whole process, against grep -c -F\n");
    std::printf("%-7s %-13s %-24s %7s %9s %9s %7s %s\n", "edition", "form", "query", "results", "search ms", "grep ms",
                "ratio", "same as plain");
    std::string lastCode;
    std::string dump =
        (std::filesystem::temp_directory_path() / ("pothivan-speed-" + std::to_string(getpid()))).string();
    std::vector<double> ratios;
    for (const auto& q : queries) {
        if (q.code != lastCode) {
            const auto& layout = pv::EditionOf(q.code).layout;
            std::string db = pv::Cat().DatabasePath(layout.file).string();
            if (!pv::bench::DumpPageText(db, layout.table, dump)) {
                std::fprintf(stderr, "sqlite3 could not dump %s\n", db.c_str());
                return;
            }
            lastCode = q.code;
        }
        std::vector<std::string> argv = {s.cli, "search", q.code, q.keywords, "--page", "1", "--data", s.data};
        if (q.option) argv.emplace_back(q.option);
        auto plainArgv = argv;
        plainArgv.push_back("--plain");
        std::string plain = Run(plainArgv, true).output;
        std::vector<double> search, grep;
        std::string output;
        std::string grepCommand = pv::bench::GrepCommand(q.grepText ? q.grepText : q.keywords, dump);
        for (int i = 0; i < s.runs; ++i) {
            auto run = Run(argv, i == 0);
            if (i == 0) output = run.output;
            search.push_back(run.exitMs);
            auto t0 = Clock::now();
            if (std::system(grepCommand.c_str()) > 256) std::fprintf(stderr, "grep failed\n");
            grep.push_back(Ms(t0, Clock::now()));
        }
        std::string results = output.substr(0, output.find('\n'));
        auto colon = results.find(':');
        results = colon == std::string::npos ? "?" : results.substr(colon + 1, results.find('}') - colon - 1);
        double ratio = Median(search) / Median(grep);
        ratios.push_back(ratio);
        std::printf("%-7s %-13s %-24s %7s %9.1f %9.1f %7.2f %s\n", q.code, q.form,
                    ("«" + std::string(q.keywords) + "»" + (q.option ? std::string(" ") + q.option : "")).c_str(),
                    results.c_str(), Median(search), Median(grep), ratio,
                    output == plain && !output.empty() ? "yes" : "NO");
    }
    std::filesystem::remove(dump);
    std::filesystem::remove(dump + ".count");
    std::printf("worst ratio to grep: %.2f\n", *std::max_element(ratios.begin(), ratios.end()));
}

void StartSection(const Settings& s) {
    std::printf(
        "\n== start: time to the first output, against empty processes (/bin/echo, and an empty C++\n"
        "   program, which loads the C++ library)\n");
    struct Command {
        const char* name;
        std::vector<std::string> argv;
    };
    const std::vector<Command> commands = {
        {"empty process", {"/bin/echo", "x"}},
        {"empty C++", {POTHIVAN_EMPTY_PROGRAM}},
        {"page pali 1 1", {s.cli, "page", "pali", "1", "1", "--data", s.data}},
        {"dict thai ก", {s.cli, "dict", "thai", "ก", "--data", s.data}},
        {"lookup dhamma", {s.cli, "lookup", "dhamma", "--data", s.data}},
        {"search pali ธมฺม", {s.cli, "search", "pali", "ธมฺม", "--data", s.data}},
        {"goto M i 56", {s.cli, "goto", "M i 56", "--edition", "thai", "--data", s.data}},
        {"goto mn10:12.1", {s.cli, "goto", "mn10:12.1", "--data", s.data}},
        {"cite thai 12 50", {s.cli, "cite", "thai", "12", "50", "--data", s.data}},
    };
    std::vector<std::vector<double>> first(commands.size());
    // Interleaved, so that a busy moment touches every command alike.
    for (int i = 0; i < std::max(s.runs, 7); ++i)
        for (std::size_t c = 0; c < commands.size(); ++c)
            first[c].push_back(Run(commands[c].argv, false).firstOutputMs);
    double empty = Median(first[0]);
    double emptyCxx = Median(first[1]);
    std::printf("%-18s %14s %7s %9s\n", "command", "first output ms", "ratio", "to C++");
    for (std::size_t c = 0; c < commands.size(); ++c)
        std::printf("%-18s %14.1f %7.2f %9.2f\n", commands[c].name, Median(first[c]), Median(first[c]) / empty,
                    Median(first[c]) / emptyCxx);
}

void CompareSection(const Settings& s) {
    std::printf("\n== compare: matching of pali ธมฺม against thai ~ภิกฺขุ (the window's matching step)\n");
    auto results1 = pv::compare::SearchAll("pali", "ธมฺม");
    std::vector<double> runs;
    std::size_t pairs = 0;
    for (int i = 0; i < s.runs; ++i) {
        auto t0 = Clock::now();
        pv::compare::EditionPairSource source("pali", "thai");
        pairs = pv::compare::MatchPairs(results1, "~ภิกฺขุ", source).size();
        runs.push_back(Ms(t0, Clock::now()));
    }
    std::printf("%zu results, %zu pairs: median %.1f ms (target 300 ms: ratio %.2f)\n", results1.size(), pairs,
                Median(runs), Median(runs) / 300);
}

void MemorySection() {
    std::printf("\n== memory: a \"|\" search in every edition in turn, each model keeping its results and page 1\n");
    long before = StatusKb("VmRSS:");
    std::vector<std::unique_ptr<pv::search::Model>> models;
    std::size_t results = 0;
    for (const auto& edition : pv::Editions()) {
        if (!edition.Searched()) continue;
        // An edition of its own source that this data set was built without.
        if (edition.FromOwnSource() && !std::filesystem::exists(pv::Cat().DatabasePath(edition.layout.file))) continue;
        auto model = pv::search::SearchModelCreator::CreateForCode({}, edition.Code(), pv::UserDataPaths{});
        if (!model) continue;
        model->StartNewSearch("|");
        // As the window keeps them: compact records, the page texts read for the page shown.
        model->results =
            model->MakeWorker("|", false)->Run(pv::search::LikeOperator::Fast, pv::search::RecordContent::Compact);
        model->DisplayNow(1);
        results += model->results.size();
        models.push_back(std::move(model));
    }
    std::printf("%zu editions, %zu results kept: resident %ld MB (%ld MB before), peak %ld MB (target 300 MB)\n",
                models.size(), results, StatusKb("VmRSS:") / 1024, before / 1024, StatusKb("VmHWM:") / 1024);
}

// The texts a reader has typed after each key of `word` (each prefix ending where a character
// ends).
std::vector<std::string> KeyByKey(const std::string& word) {
    std::vector<std::string> typed;
    for (std::size_t i = 1; i <= word.size(); ++i)
        if (i == word.size() || (static_cast<unsigned char>(word[i]) & 0xC0) != 0x80)
            typed.push_back(word.substr(0, i));
    return typed;
}

void WordsSection(const Settings& s) {
    constexpr double TARGET_MS = 20;
    std::printf("\n== words: the words offered per key (Complete, 10 words) in the largest editions, target %.0f ms\n",
                TARGET_MS);
    // The largest editions by database size, the largest of each script among them.
    std::vector<std::pair<std::uintmax_t, const pv::Edition*>> bySize;
    for (const auto& edition : pv::Editions()) {
        if (!edition.Searched()) continue;
        std::error_code error;
        auto size = std::filesystem::file_size(pv::Cat().DatabasePath(edition.layout.file), error);
        if (!error) bySize.emplace_back(size, &edition);
    }
    std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The three largest, the Pali edition and the largest in Roman script.
    std::vector<const pv::Edition*> chosen;
    for (const auto& [size, edition] : bySize) {
        bool roman =
            edition->romanScript && std::none_of(chosen.begin(), chosen.end(), [](auto* e) { return e->romanScript; });
        if (chosen.size() < 3 || roman || std::string_view(edition->Code()) == "pali") chosen.push_back(edition);
    }
    std::printf("%-8s %8s %9s %8s %6s %10s %10s %7s\n", "edition", "words", "making ms", "MB", "keys", "median ms",
                "worst ms", "ratio");
    const std::vector<std::string> typedWords = {"ธมฺมจกฺกปฺปวตฺตน", "อนิจฺจา", "ก", "dhammacakka", "saṅkhārā", "s"};
    // Each list is kept, as the window keeps it: the memory each one adds.
    std::vector<pv::search::WordList> kept;
    for (const auto* edition : chosen) {
        long before = StatusKb("VmRSS:");
        auto t0 = Clock::now();
        const auto& list = kept.emplace_back(pv::search::WordList::OfEdition(edition->Code()));
        double making = Ms(t0, Clock::now());
        long grown = StatusKb("VmRSS:") - before;
        std::vector<double> keys;
        for (const auto& word : typedWords)
            for (const auto& typed : KeyByKey(word)) {
                std::vector<double> runs;
                for (int i = 0; i < s.runs; ++i) {
                    auto k0 = Clock::now();
                    auto offered = list.Complete(typed, 10);
                    runs.push_back(Ms(k0, Clock::now()));
                    if (offered.size() > 10) std::fprintf(stderr, "more than 10 words offered\n");
                }
                keys.push_back(Median(runs));
            }
        double median = Median(keys), worst = *std::max_element(keys.begin(), keys.end());
        std::printf("%-8s %8zu %9.0f %8.1f %6zu %10.3f %10.3f %7.3f\n", edition->Code(), list.Size(), making,
                    double(grown) / 1024, keys.size(), median, worst, worst / TARGET_MS);
    }
}
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    Settings s;
    // POTHIVAN_BENCH_CLI: another build of the command line (an earlier one, for before and after).
    const char* cli = std::getenv("POTHIVAN_BENCH_CLI");
    s.cli = cli && *cli ? cli : POTHIVAN_CLI;
    pv::CatalogueOptions options;
    if (argc > 1 && argv[1][0]) options.resourcesDir = argv[1];
    if (argc > 2) s.runs = std::max(1, std::atoi(argv[2]));
    std::set<std::string> sections;
    for (int i = 3; i < argc; ++i) sections.insert(argv[i]);
    auto wanted = [&](const char* name) { return sections.empty() || sections.count(name); };
    pv::SetCatalogue(pv::Catalogue::Load(options));
    s.data = pv::Cat().resourcesDir.string();
    std::printf("data: %s, medians of %d runs\n", s.data.c_str(), s.runs);
    if (wanted("search")) SearchSection(s);
    if (wanted("start")) StartSection(s);
    if (wanted("compare")) CompareSection(s);
    if (wanted("memory")) MemorySection();
    if (wanted("words")) WordsSection(s);
    return 0;
}
