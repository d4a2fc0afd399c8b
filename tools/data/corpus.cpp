#include "corpus.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

int BasketOfPivotVolume(int volume) { return volume <= 8 ? 0 : volume <= 33 ? 1 : 2; }

const std::array<std::string, 3>& BasketRomanNames() {
    static const std::array<std::string, 3> NAMES = {"Vinayapiṭake", "Suttantapiṭake", "Abhidhammapiṭake"};
    return NAMES;
}

namespace {

// Siam Rath volume of a Thai anchor, by book file and the anchor's volume; -1 any anchor volume.
struct Route {
    const char* file;
    int anchorVolume;
    int siamVolume;
};
const Route ROUTES[] = {
    {"v1m", 1, 1},   {"v1m", 2, 2},    {"v2m", 2, 2},    {"v3m", -1, 3},   {"v4m", 1, 4},    {"v4m", 2, 5},
    {"v5m", 1, 6},   {"v5m", 2, 7},    {"v6m", -1, 8},   {"d1m", -1, 9},   {"d2m", -1, 10},  {"d3m", -1, 11},
    {"m1m", -1, 12}, {"m2m", -1, 13},  {"m3m", -1, 14},  {"s1m", -1, 15},  {"s2m", -1, 16},  {"s3m", -1, 17},
    {"s4m", -1, 18}, {"s5m", -1, 19},  {"k1m", -1, 25},  {"k2m", -1, 25},  {"k3m", -1, 25},  {"k4m", -1, 25},
    {"k5m", -1, 25}, {"k6m", -1, 26},  {"k7m", -1, 26},  {"k8m", -1, 26},  {"k9m", -1, 26},  {"k14m", 1, 27},
    {"k15m", 1, 27}, {"k15m", 2, 28},  {"k16m", -1, 29}, {"k17m", -1, 30}, {"k18m", -1, 31}, {"k10m", 1, 32},
    {"k10m", 2, 33}, {"k11m", -1, 33}, {"k12m", -1, 33}, {"k13m", -1, 33}, {"y1m", -1, 34},  {"y2m", -1, 35},
    {"y3m", -1, 36}, {"y4m", -1, 36},  {"y5m", -1, 37},  {"y6m", 1, 38},   {"y7m", 1, 38},   {"y8m", 1, 38},
    {"y6m", 2, 39},  {"y7m", 2, 39},   {"y8m", 2, 39},   {"y9m", -1, 40},  {"y10m", -1, 41}, {"y11m", 3, 42},
    {"y11m", 4, 43}, {"y12m", 4, 43},  {"y13m", 5, 44},  {"y14m", 5, 44},  {"y14m", 6, 45},
};

int RouteAnchor(const std::string& file, int anchorVolume) {
    if (file.size() >= 3 && file[0] == 'a') {
        // a1m .. a11m: by their anchor volume 1 to 5, Siam volumes 20 to 24.
        return anchorVolume >= 1 && anchorVolume <= 5 ? 19 + anchorVolume : 0;
    }
    for (const auto& r : ROUTES)
        if (file == r.file && (r.anchorVolume == -1 || r.anchorVolume == anchorVolume)) return r.siamVolume;
    return 0;
}

// Book files in the order of the Roman-script edition.
std::vector<std::string> BookOrder() {
    std::vector<std::string> order;
    for (int i = 1; i <= 6; ++i) order.push_back("v" + std::to_string(i) + "m");
    for (int i = 1; i <= 3; ++i) order.push_back("d" + std::to_string(i) + "m");
    for (int i = 1; i <= 3; ++i) order.push_back("m" + std::to_string(i) + "m");
    for (int i = 1; i <= 5; ++i) order.push_back("s" + std::to_string(i) + "m");
    for (int i = 1; i <= 11; ++i) order.push_back("a" + std::to_string(i) + "m");
    for (int i = 1; i <= 21; ++i) order.push_back("k" + std::to_string(i) + "m");
    for (int i = 1; i <= 14; ++i) order.push_back("y" + std::to_string(i) + "m");
    return order;
}

int BasketOfFile(const std::string& file) { return file[0] == 'v' ? 0 : file[0] == 'y' ? 2 : 1; }

// Folds runs of white space into one blank; with `keepEdges` a blank at either end stays.
std::string FoldSpaces(const std::string& s, bool keepEdges) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
        } else {
            if (space && (keepEdges || !out.empty())) out += ' ';
            space = false;
            out += c;
        }
    }
    if (space && keepEdges) out += ' ';
    return out;
}

std::string CleanSpaces(const std::string& s) { return FoldSpaces(s, false); }

// Velthuis text of a run to Roman: bold marks go, abbreviation zeros become points, dashes.
// The source texts write a full stop as ".." (a single "." before a letter belongs to the
// romanisation of ṭ ḍ ṇ ḷ ṃ). After romanisation a pair that is not part of a longer run
// ("...pe...", other ellipses) becomes one full stop; where it opens a paragraph, as in the
// homage line, it is dropped.
std::string CollapseFullStops(const std::string& text, bool opensParagraph) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '.') {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] == '.') ++end;
        if (end - i != 2)
            out.append(end - i, '.');
        else if (!opensParagraph || out.find_first_not_of(' ') != std::string::npos)
            out += '.';
        else
            end = std::min(text.find_first_not_of(' ', end), text.size());  // with its blank
        i = end;
    }
    return out;
}

std::string RunToRoman(std::string v, bool opensParagraph = false, bool velthuis = true) {
    auto replace = [&](const std::string& from, const std::string& to) {
        for (auto p = v.find(from); p != std::string::npos; p = v.find(from, p + to.size()))
            v.replace(p, from.size(), to);
    };
    replace("^b^", "");
    replace("^eb^", "");
    replace("--", "–");
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] == '0' && std::isalpha(static_cast<unsigned char>(v[i - 1]))) v[i] = '.';
    return CollapseFullStops(velthuis ? VelthuisToRoman(v) : v, opensParagraph);
}

// The rank of a heading tag: h the collection, han the book, h0n to h4n the nested divisions.
int HeadingLevel(const std::string& tag) {
    if (tag == "h") return 0;
    if (tag == "han") return 1;
    return tag[1] >= '0' && tag[1] <= '4' ? 2 + (tag[1] - '0') : 6;
}

class Parser {
public:
    Parser(Book& book, int& nextId, const SourceForm& form) : book_(book), nextId_(nextId), form_(form) {}

    void Parse(const std::string& text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                auto end = text.find('>', i);
                if (end == std::string::npos) break;
                Tag(text.substr(i + 1, end - i - 1), text, end + 1, i);
                continue;
            }
            if (text.compare(i, 3, "^a^") == 0) {
                auto end = text.find("^ea^", i);
                if (end == std::string::npos) break;
                Anchor(text.substr(i + 3, end - i - 3));
                i = end + 4;
                continue;
            }
            if (text[i] == '{') {
                auto end = text.find('}', i);
                if (end == std::string::npos) end = text.size();
                Flush();
                std::string note = CleanSpaces(RunToRoman(text.substr(i + 1, end - i - 1), false, form_.velthuis));
                if (!note.empty() && inParagraph_) book_.tokens.push_back({Token::Variant, note});
                i = end + 1;
                continue;
            }
            if (text.compare(i, 2, "``") == 0) {
                Flush();
                speech_ = true;
                run_ += "“";
                i += 2;
                continue;
            }
            if (text.compare(i, 2, "''") == 0) {
                run_ += "”";
                Flush();
                speech_ = false;
                i += 2;
                continue;
            }
            if (text[i] == '`') {
                run_ += "‘";
                ++i;
                continue;
            }
            run_ += text[i++];
        }
        Flush();
    }

private:
    void Tag(const std::string& tag, const std::string& text, std::size_t after, std::size_t& i) {
        i = after;
        if (tag == "p") {
            Flush();
            inParagraph_ = true;
            speech_ = false;
            // "[NN]" style code, then an optional item number "12^b^.^eb^" or "12-14^b^.^eb^".
            // The commentaries number a paragraph in bold or plain digits, some files without style codes.
            static const std::regex HEAD(R"(^\[(\d+)\]\s*(?:(\d+)(?:-(\d+))?\^b\^\.\^eb\^)?)");
            static const std::regex BARE_HEAD(
                R"(^(?:\[(\d+)\])?\s*(?:(?:\^b\^)?(\d+)(?:-(\d+))?(?:\^eb\^)?(?:\^b\^\.\^eb\^|\.(?=\s|\^)))?)");
            std::smatch m;
            std::string window = text.substr(after, 64);
            Token para{Token::Paragraph};
            para.id = nextId_++;
            if (std::regex_search(window, m, form_.velthuis ? HEAD : BARE_HEAD)) {
                if (m[2].matched) {
                    int first = std::stoi(m[2]), last = m[3].matched ? std::stoi(m[3]) : first;
                    for (int n = first; n <= last && n - first < form_.longestRange; ++n) para.items.push_back(n);
                }
                i = after + m.length(0);
            }
            book_.tokens.push_back(para);
        } else if (tag == "/p" || tag == "/h" || tag == "/han" ||
                   (tag.size() >= 3 && tag[0] == '/' && tag.back() == 'n')) {
            Flush();
            inParagraph_ = false;
        } else if (tag == "h" || tag == "han" || (tag.size() == 3 && tag[0] == 'h' && tag[2] == 'n')) {
            Flush();
            // A heading: its text runs to the closing tag.
            auto close = text.find("</" + tag + ">", after);
            if (close == std::string::npos) return;
            std::string inner = text.substr(after, close - after);
            static const std::regex STYLE(R"(^\s*\[\d+\]\s*)");
            inner = std::regex_replace(inner, STYLE, "");
            std::string roman = CleanSpaces(RunToRoman(inner, false, form_.velthuis));
            if (tag == "han" && book_.name.empty()) book_.name = roman;
            if (!roman.empty()) {
                Token para{Token::Paragraph};
                para.heading = true;
                para.id = nextId_++;
                para.level = HeadingLevel(tag);
                book_.tokens.push_back(para);
                book_.tokens.push_back({Token::Text, roman});
            }
            i = close + tag.size() + 3;
        }
    }

    void Anchor(std::string anchor) {
        anchor.erase(std::remove(anchor.begin(), anchor.end(), '"'), anchor.end());
        // The anchors of the other printed editions: not breaks of our text, so the run goes on
        // through them (a flush here would move the cuts of the editions paged on their own).
        if (!anchor.empty() && anchor[0] != form_.pageEdition &&
            (anchor[0] == 'M' || anchor[0] == 'P' || anchor[0] == 'V')) {
            RecordEditionAnchor(anchor);
            return;
        }
        if (anchor.empty() || anchor[0] != form_.pageEdition) return;
        auto dot = anchor.find('.');
        if (dot == std::string::npos) return;
        Flush();
        Token brk{Token::PageBreak};
        try {
            brk.volume = std::stoi(anchor.substr(1, dot - 1));  // the anchor's own volume for now
            brk.page = std::stoi(anchor.substr(dot + 1));
        } catch (const std::exception&) {
            return;
        }
        book_.tokens.push_back(brk);
    }

    void RecordEditionAnchor(const std::string& anchor) {
        auto dot = anchor.find('.');
        if (dot == std::string::npos) return;
        EditionAnchor a{anchor[0]};
        try {
            a.volume = std::stoi(anchor.substr(1, dot - 1));
            a.page = std::stoi(anchor.substr(dot + 1));
        } catch (const std::exception&) {
            return;
        }
        for (auto t = book_.tokens.rbegin(); t != book_.tokens.rend(); ++t) {
            if (t->kind == Token::Paragraph) {
                a.paragraph = t->id;
                break;
            }
            if (t->kind == Token::Text) a.offset += t->text.size();
        }
        // And the part of the run not written yet, as it will read.
        if (inParagraph_ && !run_.empty()) a.offset += FoldSpaces(RunToRoman(run_, false, form_.velthuis), true).size();
        book_.anchors.push_back(a);
    }

    // No text yet since the paragraph began.
    bool AtParagraphStart() const {
        for (auto t = book_.tokens.rbegin(); t != book_.tokens.rend(); ++t) {
            if (t->kind == Token::Paragraph) return true;
            if (t->kind == Token::Text || t->kind == Token::Variant) return false;
        }
        return false;
    }

    void Flush() {
        if (run_.empty()) return;
        std::string roman = RunToRoman(run_, inParagraph_ && AtParagraphStart(), form_.velthuis);
        run_.clear();
        if (!inParagraph_) return;
        // Keep single spaces; an all-blank run still separates words.
        std::string clean = FoldSpaces(roman, true);
        if (clean.empty() || clean == " ") {
            if (!book_.tokens.empty() && book_.tokens.back().kind == Token::Text) book_.tokens.back().text += ' ';
            return;
        }
        book_.tokens.push_back({Token::Text, clean, speech_});
    }

    Book& book_;
    int& nextId_;
    const SourceForm& form_;
    std::string run_;
    bool speech_ = false;
    bool inParagraph_ = false;
};

// Turns anchor volumes into Siam volumes; drops anchors that route nowhere, stray anchors (one
// out-of-order anchor inside another volume's run) and pages that go backwards.
void RouteBreaks(Book& book) {
    std::vector<std::size_t> breaks;
    for (std::size_t i = 0; i < book.tokens.size(); ++i)
        if (book.tokens[i].kind == Token::PageBreak) {
            auto& t = book.tokens[i];
            t.volume = RouteAnchor(book.file, t.volume);
            if (t.volume) breaks.push_back(i);
        }
    std::vector<bool> keep(book.tokens.size(), true);
    for (std::size_t k = 0; k < book.tokens.size(); ++k)
        if (book.tokens[k].kind == Token::PageBreak && book.tokens[k].volume == 0) keep[k] = false;
    int lastVolume = 0, lastPage = 0;
    for (std::size_t b = 0; b < breaks.size(); ++b) {
        auto& t = book.tokens[breaks[b]];
        int prev = b > 0 ? book.tokens[breaks[b - 1]].volume : 0;
        int next = b + 1 < breaks.size() ? book.tokens[breaks[b + 1]].volume : 0;
        // A lone anchor of another volume between two of the same volume; strays at the edges
        // of a file are left to the pivot assembly, which takes only anchors that continue
        // their volume.
        bool stray = prev && next && prev == next && t.volume != prev;
        // A misprinted page number inside a run (156, 197, 158): it would turn the pages after it
        // into pages that go backwards.
        if (!stray && b > 0 && b + 1 < breaks.size() && prev == t.volume && next == t.volume) {
            int before = book.tokens[breaks[b - 1]].page, after = book.tokens[breaks[b + 1]].page;
            stray = before < after && after - before <= 2 && (t.page <= before || t.page >= after);
        }
        bool backwards = t.volume == lastVolume && t.page <= lastPage;
        if (stray || backwards) {
            keep[breaks[b]] = false;
            continue;
        }
        lastVolume = t.volume;
        lastPage = t.page;
    }
    Tokens kept;
    kept.reserve(book.tokens.size());
    for (std::size_t k = 0; k < book.tokens.size(); ++k)
        if (keep[k]) kept.push_back(std::move(book.tokens[k]));
    book.tokens = std::move(kept);
}

}  // namespace

Book ReadBook(const std::string& file, const std::string& text, int& nextId, const SourceForm& form) {
    Book book;
    book.file = file;
    book.basket = BasketOfFile(file);
    Parser(book, nextId, form).Parse(text);
    if (book.name.empty()) book.name = file;
    if (form.pageEdition == 'T') RouteBreaks(book);
    return book;
}

Corpus ReadCorpus(const fs::path& corpusDir) {
    fs::path dir = corpusDir / "cst-velthuis";
    if (!fs::is_directory(dir)) throw std::runtime_error("no cst-velthuis folder in " + corpusDir.string());
    Corpus corpus;
    int nextId = 1;
    for (const auto& file : BookOrder()) {
        fs::path path = dir / (file + ".xml");
        if (!fs::exists(path)) throw std::runtime_error("missing source file " + path.string());
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        corpus.books.push_back(ReadBook(file, buffer.str(), nextId));
    }
    AssemblePivot(corpus);
    return corpus;
}

void AssemblePivot(Corpus& corpus) {
    corpus.pivot.clear();
    corpus.pivotNames.clear();
    corpus.pivotOfParagraph.clear();
    // A page anchor is taken when it continues its volume: the next page, or a few pages on where
    // anchors are missing from the source. Anything else is a stray anchor of another volume.
    constexpr int MAX_MISSING_ANCHORS = 30;
    std::map<int, int> lastPage;
    for (const auto& book : corpus.books) {
        int volume = 0;
        Tokens waiting;  // text before the book's first accepted anchor
        std::set<int> named;
        for (const auto& t : book.tokens) {
            if (t.kind == Token::PageBreak) {
                int last = lastPage[t.volume];
                if (t.page <= last || t.page > last + 1 + MAX_MISSING_ANCHORS) continue;
                lastPage[t.volume] = t.page;
                volume = t.volume;
                if (!waiting.empty()) {
                    auto& tokens = corpus.pivot[volume];
                    tokens.insert(tokens.end(), waiting.begin(), waiting.end());
                    waiting.clear();
                }
                if (named.insert(volume).second) {
                    auto& name = corpus.pivotNames[volume];
                    if (name.find(book.name) == std::string::npos) name += (name.empty() ? "" : " ") + book.name;
                }
            }
            if (volume)
                corpus.pivot[volume].push_back(t);
            else if (t.kind != Token::PageBreak)
                waiting.push_back(t);
        }
    }
    // Sub-volumes: the numbering restarts inside a volume.
    for (auto& [volume, tokens] : corpus.pivot) {
        int sub = 1, last = 0;
        for (const auto& t : tokens) {
            if (t.kind != Token::Paragraph || t.items.empty()) continue;
            int first = t.items.front();
            if (first <= 3 && last > 3) ++sub;
            last = t.items.back();
            corpus.pivotOfParagraph[t.id] = {volume, first, sub};
        }
    }
}

}  // namespace pv::data
