/*
 * Turns the commentary books' XML files into edition folders whose numbered paragraphs point to
 * the root items they explain. For each book ConvertCommentaries takes the decoded text from
 * SourceText, gathers the numbered paragraphs of the books RootBooksOf names, and gives both lists
 * to LinkParagraphs. The links come back in the order of the commentary's numbered paragraphs, and
 * a map from paragraph id to that place carries them into the pages. The pages are then laid out
 * once per script, so the Thai and Roman volumes of a book share their page breaks and links.
 */
#include "commentary_sources.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/catalogue/editions.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"
#include "core/utils/utf8.h"
#include "pages.h"
#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

// Book files of one kind ('a' or 't') in the order of the root texts, then the books that explain
// no root book (x).
std::vector<std::string> BookFiles(const fs::path& dir, char kind) {
    std::vector<std::string> files;
    // Basket letter and number fix the order, where sorting by name would put v10 before v2.
    // Numbers without a file are skipped. The order matters beyond this function, as volumes are
    // numbered in it.
    for (char basket : std::string("vdmsakyx"))
        for (int n = 1; n <= 21; ++n) {
            std::string file = std::string(1, basket) + std::to_string(n) + kind;
            if (fs::exists(dir / (file + ".xml"))) files.push_back(file);
        }
    return files;
}

// A numbering run ends where the numbers start again from the first few.
std::vector<std::vector<std::size_t>> Runs(const std::vector<NumberedParagraph>& paragraphs) {
    // Each run holds indexes into `paragraphs`; those without numbers belong to no run.
    std::vector<std::vector<std::size_t>> runs;
    int last = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const auto& items = paragraphs[i].items;
        if (items.empty()) continue;
        // The numbers 1, 2, 9, 1, 2 split before the second 1. Requiring last > 3 keeps a small
        // step back such as 1, 2, 3, 2 in one run.
        if (runs.empty() || (items.front() <= 3 && last > 3)) runs.emplace_back();
        runs.back().push_back(i);
        last = items.back();
    }
    return runs;
}

}  // namespace

// Decodes little-endian UTF-16 when the text opens with its byte order mark and otherwise expects
// UTF-8, with or without a mark. Broken input throws with the file and the place, so callers get
// valid UTF-8 with no carriage returns.
std::string SourceText(const fs::path& file, const std::string& bytes) {
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        if (bytes.size() % 2) throw EditionFormatError(file.string() + ": UTF-16 text with an odd number of bytes");
        std::u32string points;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char32_t unit = char32_t(static_cast<unsigned char>(bytes[i])) |
                            char32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
            // A high surrogate with no unit after it skips this branch and is rejected by the
            // next.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
                char32_t low = char32_t(static_cast<unsigned char>(bytes[i + 2])) |
                               char32_t(static_cast<unsigned char>(bytes[i + 3])) << 8;
                if (low < 0xDC00 || low > 0xDFFF)
                    throw EditionFormatError(file.string() + ": broken UTF-16 at byte " + std::to_string(i));
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of
                // two bytes passes over the low half.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                throw EditionFormatError(file.string() + ": broken UTF-16 at byte " + std::to_string(i));
            }
            points.push_back(unit);
        }
        text = ToUtf8(points);
    } else {
        text = bytes;
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        if (!IsValidUtf8(text)) {
            // The line of the first byte that is not UTF-8.
            std::size_t good = 0, line = 1;
            // Tests one line at a time, with `good` at the start of the current one. Cutting at a
            // newline cannot split a valid character, since that byte never occurs inside a longer
            // UTF-8 sequence.
            for (std::size_t end = text.find('\n');; end = text.find('\n', good)) {
                std::string_view part(text.data() + good, (end == std::string::npos ? text.size() : end) - good);
                if (!IsValidUtf8(part) || end == std::string::npos) break;
                good = end + 1;
                ++line;
            }
            throw EditionFormatError(file.string() + ":" + std::to_string(line) + ": the text is not UTF-8");
        }
    }
    std::erase(text, '\r');
    return text;
}

// Swaps the kind letter at the end for "m", so "d1a" gives "d1m"; the name must not be empty. Two
// commentaries span several root books, listed in reading order because LinkParagraphs matches
// numbering runs in order. The x books have no root.
std::vector<std::string> RootBooksOf(const std::string& file) {
    std::string stem = file.substr(0, file.size() - 1);
    if (stem == "y6") return {"y6m", "y7m", "y8m"};
    if (stem == "y9") return {"y9m", "y10m", "y11m", "y12m", "y13m", "y14m"};
    if (stem.starts_with('x')) return {};
    return {stem + "m"};
}

// Returns one link per commentary paragraph, at the same index. Numbers restart within a book and
// so are ambiguous alone: runs are paired first, then each number is looked up only in the root
// run paired with its own. Paragraphs without numbers, or in a run without a partner, get no
// targets.
std::vector<ParagraphLink> LinkParagraphs(const std::vector<NumberedParagraph>& commentary,
                                          const std::vector<NumberedParagraph>& root) {
    auto commentaryRuns = Runs(commentary), rootRuns = Runs(root);
    // Each root run: number -> pivot position, in order for the nearest preceding number.
    std::vector<std::map<int, PivotRef>> rootNumbers(rootRuns.size());
    // emplace keeps the first position of a number that a run repeats.
    for (std::size_t r = 0; r < rootRuns.size(); ++r)
        for (std::size_t i : rootRuns[r])
            for (std::size_t k = 0; k < root[i].items.size() && k < root[i].pivot.size(); ++k)
                rootNumbers[r].emplace(root[i].items[k], root[i].pivot[k]);
    // The runs matched in order (one to one), the most numbers in common: the commentary's own
    // opening run meets nothing because the run after it has more in common with the root's first.
    const std::size_t runs = commentaryRuns.size(), rootRunCount = rootRuns.size();
    std::vector<std::vector<int>> score(runs, std::vector<int>(rootRunCount, 0));
    for (std::size_t c = 0; c < runs; ++c)
        for (std::size_t r = 0; r < rootRunCount; ++r)
            for (std::size_t i : commentaryRuns[c])
                for (int n : commentary[i].items) score[c][r] += rootNumbers[r].count(n) ? 1 : 0;
    // best[c][r] is the highest total for the first c commentary runs and first r root runs; row
    // and column 0 stay zero. If two commentary runs score 3 and 40 against a single root run,
    // best[2][1] is 40 and the second run takes it.
    std::vector<std::vector<int>> best(runs + 1, std::vector<int>(rootRunCount + 1, 0));
    for (std::size_t c = 1; c <= runs; ++c)
        for (std::size_t r = 1; r <= rootRunCount; ++r)
            best[c][r] = std::max({best[c - 1][r], best[c][r - 1],
                                   score[c - 1][r - 1] > 0 ? best[c - 1][r - 1] + score[c - 1][r - 1] : 0});
    std::vector<int> runOf(runs, -1);
    // Walks back from the full total. A pair is taken only where dropping either run would lower
    // the total, so paired runs share at least one number.
    for (std::size_t c = runs, r = rootRunCount; c > 0 && r > 0;) {
        if (best[c][r] == best[c - 1][r])
            --c;
        else if (best[c][r] == best[c][r - 1])
            --r;
        else {
            runOf[c - 1] = int(r - 1);
            --c;
            --r;
        }
    }
    std::vector<ParagraphLink> links(commentary.size());
    for (std::size_t c = 0; c < runOf.size(); ++c) {
        if (runOf[c] < 0) continue;
        const auto& numbers = rootNumbers[std::size_t(runOf[c])];
        for (std::size_t i : commentaryRuns[c]) {
            const auto& items = commentary[i].items;
            auto& link = links[i];
            bool all = std::all_of(items.begin(), items.end(), [&](int n) { return numbers.count(n) > 0; });
            // Starting from `all` keeps numbers.at from throwing on a missing number. A paragraph
            // for items 5 to 7 is exact only if the root has all three in one sub-volume; a single
            // number that is found always passes.
            bool contiguous = all;
            for (std::size_t k = 1; contiguous && k < items.size(); ++k) {
                const PivotRef &a = numbers.at(items[k - 1]), &b = numbers.at(items[k]);
                contiguous = a.volume == b.volume && a.sub == b.sub && b.item == a.item + 1;
            }
            if (contiguous) {
                for (int n : items) link.targets.push_back(numbers.at(n));
                link.exact = true;
                continue;
            }
            // A number the root abbreviates: the nearest preceding root paragraph explains it.
            auto at = numbers.upper_bound(items.front());
            // With root numbers 10 and 15, a 12 finds 15 and steps back to 10. A number below the
            // run's first has nothing before it and stays without a target.
            if (at == numbers.begin()) continue;
            --at;
            // All items share the target found for the first, which keeps targets as long as
            // items. If 5 is in the root and 6 is not, a paragraph for 5 and 6 points to 5 twice
            // and is not exact.
            link.targets.assign(items.size(), at->second);
            link.exact = false;
        }
    }
    return links;
}

CommentaryConversion ConvertCommentaries(const fs::path& sourceDir, const Corpus& corpus) {
    CommentaryConversion out;
    // The root books' numbered paragraphs with their pivot positions.
    std::map<std::string, const Book*> roots;
    // The pointers lead into corpus.books, which must not change while they are in use.
    for (const auto& book : corpus.books) roots[book.file] = &book;
    auto rootParagraphs = [&](const std::string& file) {
        std::vector<NumberedParagraph> paragraphs;
        for (const auto& name : RootBooksOf(file)) {
            auto book = roots.find(name);
            if (book == roots.end()) continue;
            for (const auto& t : book->second->tokens) {
                if (t.kind != Token::Paragraph || t.items.empty()) continue;
                auto pivot = corpus.pivotOfParagraph.find(t.id);
                if (pivot == corpus.pivotOfParagraph.end()) continue;
                NumberedParagraph p{t.items, {}};
                // The paragraph supplies volume and sub-volume, and each item keeps its own
                // number, so pivot and items have equal length as LinkParagraphs expects.
                for (int item : t.items) p.pivot.push_back({pivot->second.volume, pivot->second.sub, item});
                paragraphs.push_back(std::move(p));
            }
        }
        return paragraphs;
    };

    std::map<std::pair<int, bool>, EditionFolder> editions;  // (level, roman) -> folder
    for (const auto& edition : Editions()) {
        if (!edition.source || std::string(edition.source) != COMMENTARY_SOURCE || !edition.commentaryLevel) continue;
        EditionFolder folder;
        folder.code = edition.Code();
        bool tika = edition.commentaryLevel == 2;
        folder.thaiName = std::string(tika ? "ฎีกา" : "อรรถกถา") + (edition.romanScript ? " (อักษรโรมัน)" : " (อักษรไทย)");
        folder.englishName =
            std::string(tika ? "Ṭīkā" : "Aṭṭhakathā") + (edition.romanScript ? " (Roman script)" : " (Thai script)");
        folder.script = edition.romanScript ? "roman" : "thai";
        folder.licence = "CC BY-NC-SA 4.0";
        folder.attribution =
            "Chaṭṭha Saṅgāyana text of the Vipassana Research Institute (VRI), as published by the Digital Pali Reader";
        editions[{edition.commentaryLevel, edition.romanScript}] = std::move(folder);
    }
    int nextId = 1;
    for (int level : {1, 2}) {
        for (const auto& file : BookFiles(sourceDir, level == 1 ? 'a' : 't')) {
            fs::path path = sourceDir / (file + ".xml");
            Book book = ReadBook(file, SourceText(path, ReadWholeFile(path)), nextId,
                                 {.velthuis = false, .pageEdition = 'M', .longestRange = 1000});
            // The numbered paragraphs and their links.
            std::vector<NumberedParagraph> numbered;
            // Needed because page tokens carry only the paragraph id, while links are found by
            // place.
            std::map<int, std::size_t> indexOf;  // paragraph id -> its place in `numbered`
            for (const auto& t : book.tokens)
                if (t.kind == Token::Paragraph && !t.items.empty()) {
                    indexOf[t.id] = numbered.size();
                    numbered.push_back({t.items, {}});
                }
            auto root = rootParagraphs(file);
            auto links = LinkParagraphs(numbered, root);
            CommentaryShare share{file};
            // A set, so an item explained by several paragraphs is counted once.
            std::set<std::tuple<int, int, int>> reached;
            for (const auto& link : links)
                if (link.exact)
                    for (const auto& t : link.targets) reached.insert({t.volume, t.sub, t.item});
            for (const auto& p : root)
                for (const auto& t : p.pivot) {
                    ++share.rootItems;
                    if (reached.count({t.volume, t.sub, t.item})) ++share.reached;
                }
            // A level 1 book is reported even without root items, a level 2 book only when it has
            // some.
            if (level == 1 || !root.empty()) out.shares.push_back(share);

            for (bool roman : {false, true}) {
                auto edition = editions.find({level, roman});
                if (edition == editions.end()) continue;
                auto script = [roman](const std::string& text) { return roman ? text : RomanToThai(text); };
                FormatVolume volume;
                // Volumes are numbered as they are added, so a book has the same number in both
                // scripts when both editions are present.
                volume.number = int(edition->second.volumes.size()) + 1;
                volume.name = script(book.name);
                char name[16];
                std::snprintf(name, sizeof name, "%03d.txt", volume.number);
                volume.file = name;
                int pageNumber = 0;
                // Pages count 1, 2, 3 by position instead of taking a number from the anchor.
                for (auto& [anchor, tokens] : PagesAtBreaks(book.tokens)) {
                    FormatPage page{++pageNumber, {}};
                    // Points into page.paragraphs, which may move its elements when it grows, so
                    // it is set again after every insertion. It starts null on each page.
                    FormatParagraph* open = nullptr;
                    for (const auto& t : tokens) {
                        if (t.kind == Token::Paragraph) {
                            FormatParagraph p;
                            p.heading = t.heading;
                            p.items = t.items;
                            // Paragraphs without numbers are not in the map and keep the default
                            // link.
                            if (auto at = indexOf.find(t.id); at != indexOf.end()) {
                                p.targets = links[at->second].targets;
                                p.exact = links[at->second].exact;
                            }
                            page.paragraphs.push_back(std::move(p));
                            open = &page.paragraphs.back();
                        } else if (t.kind == Token::Text) {
                            if (!open) {  // the paragraph runs on from the page before
                                page.paragraphs.emplace_back();
                                open = &page.paragraphs.back();
                            }
                            std::string text = script(t.text);
                            // Runs meet where an anchor of another edition was: one blank between.
                            if (open->text.ends_with(' ') && text.starts_with(' ')) text.erase(0, 1);
                            open->text += text;
                        }
                    }
                    // Trimmed only now, because a blank at the end of one text run may be what
                    // parts it from the next.
                    for (auto& p : page.paragraphs) p.text = std::string(TrimRight(p.text, " "));
                    volume.pages.push_back(std::move(page));
                }
                auto empty = [](const FormatParagraph& p) {
                    return p.text.find_first_not_of(' ') == std::string::npos;
                };
                // A number alone in its paragraph (the verses' numbers) numbers the paragraph after
                // it, on this page or the next; one with none after it stands as its number.
                std::vector<FormatParagraph*> all;
                // These pointers hold only while no paragraph is added or removed, so the erasing
                // waits until the numbers have moved.
                for (auto& page : volume.pages)
                    for (auto& p : page.paragraphs) all.push_back(&p);
                for (std::size_t i = 0; i < all.size(); ++i) {
                    FormatParagraph& p = *all[i];
                    if (p.items.empty() || !empty(p)) continue;
                    auto next = i + 1;
                    // Passes over blank paragraphs that have neither number nor heading. A heading
                    // or another numbered paragraph ends the search, so a number never jumps
                    // across one.
                    while (next < all.size() && empty(*all[next]) && all[next]->items.empty() && !all[next]->heading)
                        ++next;
                    if (next < all.size() && all[next]->items.empty() && !all[next]->heading) {
                        FormatParagraph& to = *all[next];
                        to.items = std::move(p.items);
                        to.targets = std::move(p.targets);
                        to.exact = p.exact;
                        // Left with neither number nor text, this paragraph is erased below.
                        p.items.clear();
                    } else {
                        // The mark counts as text and saves the numbered paragraph from being
                        // erased.
                        p.text = "…";
                    }
                }
                for (auto& page : volume.pages) {
                    // Paragraphs without text (an empty heading) show nothing.
                    std::erase_if(page.paragraphs, empty);
                    // Every paragraph left has a character other than a blank, so the search
                    // always finds a position.
                    for (auto& p : page.paragraphs) p.text.erase(0, p.text.find_first_not_of(' '));
                }
                // A book that yields no pages still gets an empty page 1.
                if (volume.pages.empty()) volume.pages.push_back({1, {}});
                edition->second.volumes.push_back(std::move(volume));
            }
        }
    }
    // The map's key order gives level 1 before level 2, and Thai before Roman within each; folders
    // without volumes are left out.
    for (auto& [key, folder] : editions)
        if (!folder.volumes.empty()) out.editions.push_back(std::move(folder));
    return out;
}

}  // namespace pv::data
