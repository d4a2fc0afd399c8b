#include "sc_alignment.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

// A collection of SuttaCentral's root texts and the pivot volumes that hold it.
struct Collection {
    const char* name;
    const char* folder;  // under root/pli/ms
    int firstVolume, lastVolume;
};
const Collection COLLECTIONS[] = {
    {"vinaya", "vinaya", 1, 8},           {"dn", "sutta/dn", 9, 11},  {"mn", "sutta/mn", 12, 14},
    {"sn", "sutta/sn", 15, 19},           {"an", "sutta/an", 20, 24}, {"kn", "sutta/kn", 25, 33},
    {"abhidhamma", "abhidhamma", 34, 45},
};
// Books of the Khuddaka that the pivot edition does not hold.
const std::set<std::string> NOT_IN_PIVOT = {"mil", "ne", "pe"};

void AppendUtf8(std::string& out, char32_t c) { out += ToUtf8(std::u32string(1, c)); }

// Lower case of the Roman letters Pali uses, ṁ folded to ṃ; 0 for anything that is no letter.
char32_t FoldLetter(char32_t c) {
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0xDF && c <= 0xFF && c != 0xF7) return c;
    if ((c >= 0x100 && c <= 0x17F) || (c >= 0x1E00 && c <= 0x1EFF)) {
        char32_t lower = (c % 2 == 0) ? c + 1 : c;
        return lower == 0x1E41 ? 0x1E43 : lower;  // ṁ (SuttaCentral) is our ṃ
    }
    return 0;
}

// Natural order of text ids: digit runs compare as numbers ("mn2" before "mn10").
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            long x = std::stol(a.substr(i, std::min<std::size_t>(ie - i, 9)));
            long y = std::stol(b.substr(j, std::min<std::size_t>(je - j, 9)));
            if (x != y) return x < y;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Words interned as numbers so that the alignment compares integers.
class Vocabulary {
public:
    std::uint32_t Id(const std::string& word) {
        auto [it, added] = ids_.emplace(word, std::uint32_t(ids_.size()));
        return it->second;
    }

private:
    std::unordered_map<std::string, std::uint32_t> ids_;
};

// Our side of a collection: the pivot volumes' words with where each one stands.
struct OurWords {
    std::vector<std::uint32_t> word;
    std::vector<int> volume, page, paragraph;  // paragraph: Token::id
    std::vector<int> numbered;                 // index of the numbered paragraph it is in (or follows), -1 none
    int numberedParagraphs = 0;
};

OurWords CollectOurWords(const Corpus& corpus, const Collection& c, Vocabulary& vocabulary) {
    OurWords ours;
    for (int volume = c.firstVolume; volume <= c.lastVolume; ++volume) {
        auto it = corpus.pivot.find(volume);
        if (it == corpus.pivot.end()) continue;
        int page = 1, paragraph = 0, numbered = -1;
        for (const auto& t : it->second) {
            if (t.kind == Token::PageBreak) {
                page = t.page;
            } else if (t.kind == Token::Paragraph) {
                paragraph = t.id;
                // Unnumbered paragraphs belong to the numbered one before (verse books number a
                // verse in a paragraph of its own, its lines follow); a heading ends it.
                if (t.heading)
                    numbered = -1;
                else if (!t.items.empty())
                    numbered = ours.numberedParagraphs++;
            } else if (t.kind == Token::Text) {
                for (const auto& w : AlignmentWords(t.text)) {
                    ours.word.push_back(vocabulary.Id(w));
                    ours.volume.push_back(volume);
                    ours.page.push_back(page);
                    ours.paragraph.push_back(paragraph);
                    ours.numbered.push_back(numbered);
                }
            }
        }
    }
    return ours;
}

constexpr std::size_t GRAM = 4;

std::uint64_t GramKey(const std::vector<std::uint32_t>& words, std::size_t at) {
    std::uint64_t key = 1469598103934665603ull;
    for (std::size_t k = 0; k < GRAM; ++k) key = (key ^ words[at + k]) * 1099511628211ull;
    return key;
}

// Where each four-word sequence of our words stands, for those that occur once.
class UniqueGrams {
public:
    explicit UniqueGrams(const std::vector<std::uint32_t>& words) {
        if (words.size() < GRAM) return;
        positions_.reserve(words.size());
        for (std::size_t at = 0; at + GRAM <= words.size(); ++at) {
            auto [it, added] = positions_.emplace(GramKey(words, at), long(at));
            if (!added) it->second = -1;
        }
    }
    // Position of the sequence starting at `at` of `words`, -1 when it is not once in ours.
    long Find(const std::vector<std::uint32_t>& words, std::size_t at) const {
        if (at + GRAM > words.size()) return -1;
        auto it = positions_.find(GramKey(words, at));
        return it == positions_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<std::uint64_t, long> positions_;
};

// One SuttaCentral text: its segments and words, each word with its segment.
struct ScText {
    std::vector<std::string> segments;
    std::vector<std::uint32_t> word;
    std::vector<std::size_t> segmentOf;
};

// Aligns one text to our words; for each segment the position of its first matched word (or -1),
// and the number of words matched. The text's four-word sequences that occur once in ours are
// the anchors: the longest chain of them in order on both sides is kept (a sequence quoted from
// elsewhere falls out), and the words between two anchors are matched one by one. `fallback` is
// where to start when the text has no anchor (the end of the text before).
struct TextAlignment {
    std::vector<long> firstMatch;
    long matched = 0, end = -1;
};

class TextAligner {
public:
    TextAligner(const ScText& text, const OurWords& ours, std::vector<bool>& ourMatched)
        : text_(text), sc_(text.word), our_(ours.word), ourMatched_(ourMatched) {
        result_.firstMatch.assign(text.segments.size(), -1);
    }

    TextAlignment Run(const UniqueGrams& grams, long fallback) {
        const long n = long(sc_.size()), m = long(our_.size());
        auto chain = Chain(grams);
        long i = 0, j = 0;
        if (chain.empty()) {
            j = std::clamp(fallback, 0L, m);
            Gap(0, n, j, std::min(m, j + 4 * n + 100));
            return result_;
        }
        // Before the first anchor: as far back in ours as the text's words reach.
        auto [i0, j0] = chain.front();
        Gap(0, i0, std::max(0L, j0 - i0 - 50), j0);
        i = i0;
        j = j0;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            auto [ai, aj] = chain[k];
            if (ai < i || aj < j) continue;  // overlaps the anchor before
            Gap(i, ai, j, aj);
            for (long d = 0; d < long(GRAM); ++d) Match(ai + d, aj + d);
            i = ai + long(GRAM);
            j = aj + long(GRAM);
        }
        Gap(i, n, j, std::min(m, j + 4 * (n - i) + 100));
        return result_;
    }

private:
    // The anchors (text position, our position) of the longest chain increasing on both sides.
    std::vector<std::pair<long, long>> Chain(const UniqueGrams& grams) const {
        std::vector<std::pair<long, long>> anchors;
        for (long i = 0; i + long(GRAM) <= long(sc_.size()); ++i) {
            long p = grams.Find(sc_, std::size_t(i));
            if (p >= 0) anchors.emplace_back(i, p);
        }
        // Longest increasing subsequence of our positions (text positions increase already).
        std::vector<long> tails, tailIndex, previous(anchors.size(), -1);
        for (std::size_t k = 0; k < anchors.size(); ++k) {
            long p = anchors[k].second;
            auto at = std::lower_bound(tails.begin(), tails.end(), p);
            std::size_t slot = std::size_t(at - tails.begin());
            if (slot > 0) previous[k] = tailIndex[slot - 1];
            if (at == tails.end()) {
                tails.push_back(p);
                tailIndex.push_back(long(k));
            } else {
                *at = p;
                tailIndex[slot] = long(k);
            }
        }
        std::vector<std::pair<long, long>> chain;
        for (long k = tailIndex.empty() ? -1 : tailIndex.back(); k >= 0; k = previous[std::size_t(k)])
            chain.push_back(anchors[std::size_t(k)]);
        std::reverse(chain.begin(), chain.end());
        return chain;
    }

    void Match(long i, long j) {
        auto& first = result_.firstMatch[text_.segmentOf[std::size_t(i)]];
        if (first < 0) first = j;
        if (!ourMatched_[std::size_t(j)]) ourMatched_[std::size_t(j)] = true;
        ++result_.matched;
        result_.end = std::max(result_.end, j);
    }

    // Matches the words of text [i, iEnd) to ours [j, jEnd) in order: equal words, and past a
    // difference the nearest place where two words agree again.
    void Gap(long i, long iEnd, long j, long jEnd) {
        auto sc = [&](long k) { return k < iEnd ? std::int64_t(sc_[std::size_t(k)]) : std::int64_t(-1); };
        auto our = [&](long k) { return k < jEnd ? std::int64_t(our_[std::size_t(k)]) : std::int64_t(-2); };
        constexpr long SMALL = 8, SCAN = 300;
        while (i < iEnd && j < jEnd) {
            if (sc(i) == our(j)) {
                Match(i++, j++);
                continue;
            }
            bool found = false;
            for (long d = 1; d <= SMALL && !found; ++d) {
                if (sc(i + d) == our(j) && sc(i + d + 1) == our(j + 1)) {
                    i += d;
                    found = true;
                } else if (our(j + d) == sc(i) && our(j + d + 1) == sc(i + 1)) {
                    j += d;
                    found = true;
                } else if (sc(i + d) == our(j + d) && sc(i + d + 1) == our(j + d + 1)) {
                    i += d;
                    j += d;
                    found = true;
                }
            }
            // Words of ours the text leaves out (an abbreviation spelt out on one side only).
            for (long d = SMALL + 1; d <= SCAN && !found && j + d < jEnd; ++d)
                if (our(j + d) == sc(i) && our(j + d + 1) == sc(i + 1) && our(j + d + 2) == sc(i + 2)) {
                    j += d;
                    found = true;
                }
            if (!found) ++i;
        }
    }

    const ScText& text_;
    const std::vector<std::uint32_t>& sc_;
    const std::vector<std::uint32_t>& our_;
    std::vector<bool>& ourMatched_;
    TextAlignment result_;
};

// The suttas a segment prefix names: itself, and each number of a range ("sn56.96-101").
std::vector<std::string> SuttasOfPrefix(const std::string& prefix) {
    std::vector<std::string> ids = {prefix};
    static const std::regex RANGE(R"(^(.*?)(\d+)-(\d+)$)");
    std::smatch m;
    if (std::regex_match(prefix, m, RANGE)) {
        int first = std::stoi(m[2]), last = std::stoi(m[3]);
        for (int k = first; k <= last && last - first < 1000; ++k) ids.push_back(m[1].str() + std::to_string(k));
    }
    return ids;
}

}  // namespace

std::vector<std::string> AlignmentWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char32_t c : ToU32(text)) {
        char32_t f = FoldLetter(c);
        if (f) {
            AppendUtf8(word, f);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::vector<std::pair<std::string, std::string>> ReadBilaraObject(const std::string& json) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    auto fail = [&](const char* what) {
        throw std::runtime_error(std::string(what) + " at byte " + std::to_string(i));
    };
    auto blanks = [&] {
        while (i < json.size() && std::isspace(static_cast<unsigned char>(json[i]))) ++i;
    };
    auto string = [&] {
        if (i >= json.size() || json[i] != '"') fail("expected a string");
        std::string out;
        for (++i; i < json.size() && json[i] != '"'; ++i) {
            if (json[i] != '\\') {
                out += json[i];
                continue;
            }
            if (++i >= json.size()) break;
            char e = json[i];
            if (e == 'u' && i + 4 < json.size()) {
                AppendUtf8(out, char32_t(std::stoul(json.substr(i + 1, 4), nullptr, 16)));
                i += 4;
            } else {
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
        }
        if (i >= json.size()) fail("unterminated string");
        ++i;
        return out;
    };
    blanks();
    if (i >= json.size() || json[i] != '{') fail("expected an object");
    ++i;
    blanks();
    if (i < json.size() && json[i] == '}') return pairs;
    while (true) {
        blanks();
        std::string key = string();
        blanks();
        if (i >= json.size() || json[i] != ':') fail("expected ':'");
        ++i;
        blanks();
        pairs.emplace_back(std::move(key), string());
        blanks();
        if (i < json.size() && json[i] == ',') {
            ++i;
            continue;
        }
        if (i < json.size() && json[i] == '}') break;
        fail("expected ',' or '}'");
    }
    return pairs;
}

namespace {

// One collection aligned: its part of the segments, suttas and figures. Collections share no
// state (each has its own vocabulary), so that they are aligned side by side.
ScAlignment AlignCollection(const Corpus& corpus, const Collection& c, const fs::path& folder) {
    ScAlignment out;
    Vocabulary vocabulary;
    // Text files in the order of their ids.
    std::vector<std::pair<std::string, fs::path>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        static const std::string SUFFIX = "_root-pli-ms.json";
        if (!entry.is_regular_file() || !name.ends_with(SUFFIX)) continue;
        fs::path relative = fs::relative(entry.path(), folder);
        if (relative.has_parent_path() && NOT_IN_PIVOT.count(relative.begin()->string())) continue;
        files.emplace_back(name.substr(0, name.size() - SUFFIX.size()), entry.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });

    OurWords ours = CollectOurWords(corpus, c, vocabulary);
    UniqueGrams grams(ours.word);
    std::vector<bool> ourMatched(ours.word.size(), false);
    ScCollectionFigures figures{c.name};
    long previousEnd = 0;
    std::set<std::string> suttasSeen;
    for (const auto& [id, path] : files) {
        std::vector<std::pair<std::string, std::string>> pairs;
        try {
            pairs = ReadBilaraObject(ReadFile(path));
        } catch (const std::exception& e) {
            throw std::runtime_error(path.string() + ": " + e.what());
        }
        ScText text;
        for (auto& [segment, body] : pairs) {
            std::size_t index = text.segments.size();
            text.segments.push_back(segment);
            for (const auto& w : AlignmentWords(body)) {
                text.word.push_back(vocabulary.Id(w));
                text.segmentOf.push_back(index);
            }
        }
        figures.words += long(text.word.size());
        auto aligned = TextAligner(text, ours, ourMatched).Run(grams, previousEnd);
        figures.matchedWords += aligned.matched;
        if (aligned.end >= 0) previousEnd = aligned.end + 1;
        // Segments without a matched word of their own stand where the next one does (a
        // heading before its text), or at the end where the previous one does.
        std::vector<long> position = aligned.firstMatch;
        for (long k = long(position.size()) - 2; k >= 0; --k)
            if (position[std::size_t(k)] < 0) position[std::size_t(k)] = position[std::size_t(k) + 1];
        for (std::size_t k = 1; k < position.size(); ++k)
            if (position[k] < 0) position[k] = position[k - 1];
        for (std::size_t k = 0; k < text.segments.size(); ++k) {
            long p = position[k];
            if (p < 0) continue;  // nothing of the text was found
            std::size_t q = std::size_t(p);
            out.segments.push_back(
                {text.segments[k], id, ours.volume[q], ours.page[q], ours.paragraph[q], aligned.firstMatch[k] >= 0});
            const auto& segment = out.segments.back();
            std::string prefix = segment.id.substr(0, segment.id.find(':'));
            for (const auto& sutta : SuttasOfPrefix(prefix))
                if (suttasSeen.insert(sutta).second)
                    out.suttas.push_back({sutta, segment.id, segment.volume, segment.page});
        }
    }
    std::set<int> reached;
    for (std::size_t q = 0; q < ours.word.size(); ++q)
        if (ourMatched[q] && ours.numbered[q] >= 0) reached.insert(ours.numbered[q]);
    figures.paragraphs = ours.numberedParagraphs;
    figures.reachedParagraphs = int(reached.size());
    out.figures.push_back(figures);
    return out;
}

}  // namespace

ScAlignment AlignSuttaCentral(const Corpus& corpus, const fs::path& bilaraDir) {
    fs::path root = bilaraDir / "root" / "pli" / "ms";
    if (!fs::is_directory(root)) throw std::runtime_error("no root/pli/ms folder in " + bilaraDir.string());
    std::vector<std::future<ScAlignment>> parts;
    for (const auto& c : COLLECTIONS) {
        fs::path folder = root / c.folder;
        if (!fs::is_directory(folder)) continue;
        parts.push_back(
            std::async(std::launch::async, [&corpus, &c, folder] { return AlignCollection(corpus, c, folder); }));
    }
    // In the order of the collections, whichever ends first: the tables come out the same.
    ScAlignment out;
    for (auto& part : parts) {
        ScAlignment a = part.get();
        out.segments.insert(out.segments.end(), std::make_move_iterator(a.segments.begin()),
                            std::make_move_iterator(a.segments.end()));
        out.suttas.insert(out.suttas.end(), std::make_move_iterator(a.suttas.begin()),
                          std::make_move_iterator(a.suttas.end()));
        out.figures.insert(out.figures.end(), a.figures.begin(), a.figures.end());
    }
    return out;
}

}  // namespace pv::data
