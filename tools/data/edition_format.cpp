/*
 * Reads an edition from a folder with a TOML manifest and one line-based text file per volume,
 * writes such a folder back, and builds the edition's database from the parsed result.
 * ReadEditionFolder checks the manifest and passes each volume to ReadVolumeFile; the
 * EditionFolder it returns is the input of both WriteEditionFolder and BuildEdition. Format errors
 * throw EditionFormatError with the file and line, so a bad folder yields no partial result. An
 * edition that maps to the pivot can be built only when the output folder already has the pivot's
 * items. Text positions in the database are counted with CodePoints over a page's joined content,
 * not in bytes.
 */
#include "edition_format.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include <toml++/toml.h>

#include "core/catalogue/editions.h"
#include "core/catalogue/resource_tables.h"
#include "core/catalogue/stand_ins.h"
#include "core/catalogue/table_file.h"
#include "core/utils/file_io.h"
#include "core/utils/utf8.h"
#include "db_writer.h"
#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& file, long line, const std::string& what) {
    throw EditionFormatError(file.string() + ":" + std::to_string(line) + ": " + what);
}

// The whole text must be the number: from_chars stops at the first character it can't use, so
// "12a" fails the end check. Empty text, a leading "+", a negative value and a number too large
// for int give nullopt as well.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// "N" or "N-M" with M >= N.
std::optional<std::pair<int, int>> NumberRange(std::string_view text) {
    // Without a dash, substr(0, npos) takes the whole text and last equals first, so "12" gives
    // {12, 12} and "12-15" gives {12, 15}. "15-12" and "0-3" are refused, since item numbers start
    // at 1. A second dash, as in "5--7", leaves "-7" for the last number, which WholeNumber
    // refuses.
    auto dash = text.find('-');
    auto first = WholeNumber(text.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : WholeNumber(text.substr(dash + 1));
    if (!first || !last || *last < *first || *first == 0) return std::nullopt;
    return std::make_pair(*first, *last);
}

// "V/S/I" or "V/S/I-J".
std::optional<std::pair<PivotRef, int>> PivotRange(std::string_view text) {
    // The result is the first position and the last item number in the same sub-division:
    // "3/1/5-8" gives {3, 1, 5} and 8, while "3/1/5" gives {3, 1, 5} and 5. A third slash stays in
    // the item part, where NumberRange fails on it.
    auto slash1 = text.find('/');
    auto slash2 = slash1 == std::string_view::npos ? slash1 : text.find('/', slash1 + 1);
    if (slash2 == std::string_view::npos) return std::nullopt;
    auto volume = WholeNumber(text.substr(0, slash1));
    auto sub = WholeNumber(text.substr(slash1 + 1, slash2 - slash1 - 1));
    auto items = NumberRange(text.substr(slash2 + 1));
    if (!volume || !sub || !items || *volume == 0 || *sub == 0) return std::nullopt;
    return std::make_pair(PivotRef{*volume, *sub, items->first}, items->second);
}

// Splits at spaces only, so a run of spaces counts as one separator and a tab stays inside its
// word. The views point into the caller's line and are valid only as long as that line is
// unchanged.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        auto start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        auto end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// "@item N[-M] [= V/S/I[-J]]": the numbers of the next paragraph and where they stand in the pivot.
FormatParagraph ItemLine(const fs::path& file, long number, std::string_view rest) {
    auto words = Words(rest);
    FormatParagraph paragraph;
    // The paragraph keeps the line of its "@item" line, so later messages about its mapping,
    // including those of BuildEdition, point there and not to the text below it.
    paragraph.line = int(number);
    // A range is expanded to one entry per number, so its size is capped at 10000: "1-10000"
    // passes and "1-10001" does not. This keeps a mistyped number from filling memory.
    auto items = words.empty() ? std::nullopt : NumberRange(words[0]);
    if (!items || items->second - items->first >= 10000 || (words.size() != 1 && words.size() != 3) ||
        (words.size() == 3 && words[1] != "="))
        Fail(file, number, "an item line is \"@item N\" or \"@item N-M\", then \"= VOLUME/SUB/ITEM\" where it maps");
    for (int n = items->first; n <= items->second; ++n) paragraph.items.push_back(n);
    if (words.size() == 3) {
        auto target = PivotRange(words[2]);
        if (!target) Fail(file, number, "the pivot position \"" + std::string(words[2]) + "\" is not VOLUME/SUB/ITEM");
        auto [first, last] = *target;
        // Either all items share one pivot position or they pair off one to one. "5-7 = 1/2/10"
        // sends 5, 6 and 7 to item 10; "5-7 = 1/2/10-12" sends them to 10, 11 and 12; "5-7 =
        // 1/2/10-11" fails, as two positions can't be shared among three items.
        int count = last - first.item + 1, own = int(paragraph.items.size());
        if (count != 1 && count != own)
            Fail(file, number, "items " + std::string(words[0]) + " map to " + std::to_string(count) + " pivot items");
        // targets ends up with the same length as items and in the same order, which BuildEdition
        // relies on when it pairs them by index. One pair with differing item numbers is enough to
        // clear exact for the whole paragraph: "5-6 = 1/2/5" matches for 5 but not for 6.
        for (int i = 0; i < own; ++i) {
            PivotRef ref = first;
            if (count > 1) ref.item += i;
            paragraph.targets.push_back(ref);
            if (ref.item != paragraph.items[std::size_t(i)]) paragraph.exact = false;
        }
    }
    return paragraph;
}

// Goes through the file line by line and appends to the last page of the volume. An "@item" or
// "@segment" line only opens a paragraph, which waits in pending until its text line, or
// "@untranslated" for a segment, completes it. The caller sets the volume's number, name and file;
// this fills in the pages.
void ReadVolumeFile(const fs::path& file, FormatVolume& volume) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, 0, "missing volume file");
    std::string line;
    long number = 0;
    std::optional<FormatParagraph> pending;  // an item line waiting for its paragraph
    while (std::getline(in, line)) {
        ++number;
        // A byte order mark would otherwise hide the "@" or "#" that starts the first line, and a
        // carriage return from Windows line ends would become part of the text or of a number.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The check comes before comments are skipped, so a comment line must be valid UTF-8 too.
        // Blank and comment lines leave pending alone and may stand between an item line and its
        // paragraph.
        if (!IsValidUtf8(line)) Fail(file, number, "the text is not UTF-8");
        if (line.empty() || line.starts_with('#')) continue;
        std::string_view view = line;
        if (view.starts_with('@')) {
            auto space = view.find(' ');
            std::string_view directive = view.substr(0, space);
            std::string_view rest = space == std::string_view::npos ? std::string_view() : view.substr(space + 1);
            // With a paragraph waiting, a new page, heading or segment would leave it without
            // text. The three directives let through here have their own checks below. The message
            // names the line that opened the waiting paragraph, not the current one.
            if (pending && directive != "@item" && directive != "@pali" && directive != "@untranslated")
                Fail(file, pending->line, "an item line without a paragraph after it");
            if (directive == "@segment" || directive == "@pali" || directive == "@untranslated") {
                if (volume.pages.empty()) Fail(file, number, "text before the first \"@page\"");
                if (directive == "@segment") {
                    if (pending) Fail(file, pending->line, "an item line without a paragraph after it");
                    auto words = Words(rest);
                    if ((words.size() != 1 && words.size() != 3) || (words.size() == 3 && words[1] != "="))
                        Fail(file, number,
                             "a segment line is \"@segment ID\", then \"= VOLUME/SUB/ITEM\" where it stands");
                    FormatParagraph p;
                    p.line = int(number);
                    p.segment = std::string(words[0]);
                    if (words.size() == 3) {
                        auto target = PivotRange(words[2]);
                        // A segment stands at a single position, so a range such as "1/2/3-5" is
                        // refused here even though PivotRange can parse it.
                        if (!target || target->second != target->first.item)
                            Fail(file, number,
                                 "the pivot position \"" + std::string(words[2]) + "\" is not VOLUME/SUB/ITEM");
                        p.targets.push_back(target->first);
                    }
                    // From here the segment waits for an optional "@pali" line and then either a
                    // text line or "@untranslated". The volume gets nothing until one of those two
                    // arrives.
                    pending = std::move(p);
                } else if (!pending || pending->segment.empty()) {
                    Fail(file, number, std::string(directive) + " without a \"@segment\" line before it");
                } else if (directive == "@pali") {
                    // Doesn't complete the paragraph, so pending stays set. A second "@pali" line
                    // for the same segment replaces the first.
                    pending->pali = std::string(rest);
                } else {
                    // Completes the segment with empty text; BuildEdition puts the edition's own
                    // wording for untranslated text in its place on the page. The reset is needed
                    // because an optional whose value was moved out still counts as holding one,
                    // and the next line would be taken as part of this segment.
                    pending->untranslated = true;
                    volume.pages.back().paragraphs.push_back(std::move(*pending));
                    pending.reset();
                }
                continue;
            }
            if (directive == "@page") {
                auto page = WholeNumber(rest);
                // Pages run from 1 without gaps in each volume, so the next number follows from
                // how many have been read: after three pages only "@page 4" is accepted.
                int expected = int(volume.pages.size()) + 1;
                if (!page || *page != expected)
                    Fail(file, number,
                         "page " + std::string(rest) + " out of order: page " + std::to_string(expected) +
                             " comes next");
                volume.pages.push_back({*page, {}});
            } else if (directive == "@heading" || directive == "@item") {
                if (volume.pages.empty()) Fail(file, number, "text before the first \"@page\"");
                if (directive == "@item") {
                    // Two item lines in a row are an error, as the first would have no text of its
                    // own.
                    if (pending) Fail(file, pending->line, "an item line without a paragraph after it");
                    pending = ItemLine(file, number, rest);
                } else {
                    // A heading carries its text on the directive line, so it is added at once and
                    // never goes through pending.
                    volume.pages.back().paragraphs.push_back(
                        {.heading = true, .text = std::string(rest), .line = int(number)});
                }
            } else {
                Fail(file, number,
                     "unknown line \"" + std::string(directive) + "\" (a paragraph that begins with @ is written \\@)");
            }
            continue;
        }
        if (volume.pages.empty()) Fail(file, number, "text before the first \"@page\"");
        // One backslash is dropped so that a paragraph can begin with "@" or "#": "\#5" becomes
        // "#5". Escaped adds it when a folder is written.
        if (view.starts_with("\\@") || view.starts_with("\\#")) view.remove_prefix(1);
        // The text joins the waiting item or segment if there is one, which also keeps that line's
        // number; otherwise it is a plain paragraph numbered by its own line.
        FormatParagraph paragraph = pending ? std::move(*pending) : FormatParagraph{.line = int(number)};
        pending.reset();
        paragraph.text = std::string(view);
        volume.pages.back().paragraphs.push_back(std::move(paragraph));
    }
    if (pending) Fail(file, pending->line, "an item line without a paragraph after it");
    if (volume.pages.empty()) Fail(file, number, "a volume without pages");
}

long LineOf(const toml::node* node) { return node ? long(node->source().begin.line) : 1; }

// A required key must be present, but its value may be empty. A missing optional key gives an
// empty string, which callers can't tell from a key set to "".
std::string Text(const toml::table& table, const char* key, const fs::path& file, bool required = true) {
    const toml::node* node = table.get(key);
    if (!node) {
        if (required) Fail(file, 1, std::string("the manifest has no \"") + key + "\"");
        return {};
    }
    auto value = node->value<std::string>();
    if (!value) Fail(file, LineOf(node), std::string("\"") + key + "\" is not text");
    if (!IsValidUtf8(*value)) Fail(file, LineOf(node), std::string("\"") + key + "\" is not UTF-8");
    return *value;
}

// A missing key means false, so a manifest needs to name only the flags it sets.
bool Flag(const toml::table& table, const char* key, const fs::path& file) {
    const toml::node* node = table.get(key);
    if (!node) return false;
    auto value = node->value<bool>();
    if (!value) Fail(file, LineOf(node), std::string("\"") + key + "\" is not true or false");
    return *value;
}

// Counterpart of the backslash removal in ReadVolumeFile: without it a text starting with "@"
// would be read back as a directive and one starting with "#" would be skipped as a comment.
std::string Escaped(const std::string& text) {
    return text.starts_with('@') || text.starts_with('#') ? "\\" + text : text;
}

// Joins the numbers with single spaces, so {5, 6, 7} gives "5 6 7"; no items give an empty string.
std::string ItemsText(const std::vector<int>& items) {
    std::string out;
    for (int item : items) out += (out.empty() ? "" : " ") + std::to_string(item);
    return out;
}

}  // namespace

// Stops at the first error found, in manifest order, and reads each volume file as soon as its
// manifest entry has passed.
EditionFolder ReadEditionFolder(const fs::path& dir) {
    const fs::path manifestFile = dir / MANIFEST_FILE;
    if (!fs::exists(manifestFile)) Fail(manifestFile, 0, "missing manifest");
    auto bytes = ReadWholeFile(manifestFile);
    if (!IsValidUtf8(bytes)) Fail(manifestFile, 0, "the manifest is not UTF-8");
    toml::table manifest;
    try {
        // The parser's own exception is turned into an EditionFormatError, so callers have one
        // kind of error to handle for a malformed manifest or volume.
        manifest = toml::parse(bytes, manifestFile.string());
    } catch (const toml::parse_error& e) {
        Fail(manifestFile, long(e.source().begin.line), std::string(e.description()));
    }
    EditionFolder edition;
    edition.folder = dir;
    edition.code = Text(manifest, "code", manifestFile);
    edition.thaiName = Text(manifest, "name_th", manifestFile);
    edition.englishName = Text(manifest, "name_en", manifestFile);
    edition.script = Text(manifest, "script", manifestFile);
    if (edition.script != "thai" && edition.script != "roman")
        Fail(manifestFile, LineOf(manifest.get("script")), "the script is \"thai\" or \"roman\"");
    edition.language = Text(manifest, "language", manifestFile);
    edition.licence = Text(manifest, "licence", manifestFile);
    edition.attribution = Text(manifest, "attribution", manifestFile);
    edition.translation = Flag(manifest, "translation", manifestFile);
    edition.standIn = Flag(manifest, "stand_in", manifestFile);
    edition.untranslatedText = Text(manifest, "untranslated", manifestFile, false);
    // as_array gives null both for a missing key and for a value of another type, so either is
    // reported as a manifest without volumes.
    const toml::array* volumes = manifest["volumes"].as_array();
    if (!volumes || volumes->empty())
        Fail(manifestFile, LineOf(manifest.get("volumes")), "the manifest lists no volumes");
    for (const auto& node : *volumes) {
        const toml::table* entry = node.as_table();
        long line = LineOf(&node);
        if (!entry) Fail(manifestFile, line, "a volume is a table [[volumes]]");
        FormatVolume volume;
        auto number = (*entry)["number"].value<int>();
        if (!number || *number < 1) Fail(manifestFile, line, "a volume without a number");
        // Volumes must be listed as 1, 2, 3 and so on. Given that order, the last volume read is
        // enough to know the next number, and duplicates and gaps are both caught.
        int expected = edition.volumes.empty() ? 1 : edition.volumes.back().number + 1;
        if (*number != expected)
            Fail(manifestFile, LineOf(entry->get("number")),
                 "volume " + std::to_string(*number) + " out of order: volume " + std::to_string(expected) +
                     " comes next");
        volume.number = *number;
        volume.name = Text(*entry, "name", manifestFile);
        volume.file = Text(*entry, "file", manifestFile);
        // The name is joined to the edition's folder, so one with a directory part, such as
        // "texts/1.txt", is refused and "1.txt" is accepted.
        if (volume.file.empty() || fs::path(volume.file).has_parent_path())
            Fail(manifestFile, LineOf(entry->get("file")), "a volume file is a name in the edition's folder");
        ReadVolumeFile(dir / volume.file, volume);
        edition.volumes.push_back(std::move(volume));
    }
    return edition;
}

// Deletes everything already in dir, including files that don't belong to the edition, so dir must
// be a folder given over to it. The volume files are written first and the manifest last, so a
// write that fails midway leaves no manifest and ReadEditionFolder refuses the folder.
void WriteEditionFolder(const fs::path& dir, const EditionFolder& edition) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    toml::table manifest{{"code", edition.code},
                         {"name_th", edition.thaiName},
                         {"name_en", edition.englishName},
                         {"script", edition.script},
                         {"language", edition.language},
                         {"licence", edition.licence},
                         {"attribution", edition.attribution},
                         {"translation", edition.translation},
                         {"stand_in", edition.standIn}};
    // Left out when empty, which Text reads back as an empty string because the key is optional.
    if (!edition.untranslatedText.empty()) manifest.insert("untranslated", edition.untranslatedText);
    toml::array volumes;
    for (const auto& volume : edition.volumes) {
        volumes.push_back(toml::table{{"number", volume.number}, {"name", volume.name}, {"file", volume.file}});
        std::ostringstream text;
        // The volume's name is a comment line for people opening the file; the reader takes the
        // name from the manifest.
        text << "# " << volume.name << "\n";
        for (const auto& page : volume.pages) {
            text << "@page " << page.number << "\n";
            for (const auto& p : page.paragraphs) {
                if (p.heading) {
                    text << "@heading " << p.text << "\n";
                    continue;
                }
                if (!p.segment.empty()) {
                    text << "@segment " << p.segment;
                    if (!p.targets.empty())
                        text << " = " << p.targets[0].volume << "/" << p.targets[0].sub << "/" << p.targets[0].item;
                    text << "\n";
                    if (!p.pali.empty()) text << "@pali " << p.pali << "\n";
                    // An untranslated segment is written as the directive and not as text, so the
                    // placeholder wording stays in the manifest alone.
                    text << (p.untranslated ? std::string("@untranslated") : Escaped(p.text)) << "\n";
                    continue;
                }
                if (!p.items.empty()) {
                    text << "@item " << p.items.front();
                    // Only the first and last numbers are written, which relies on items being
                    // consecutive, as ItemLine makes them.
                    if (p.items.size() > 1) text << "-" << p.items.back();
                    if (!p.targets.empty()) {
                        const PivotRef& t = p.targets.front();
                        text << " = " << t.volume << "/" << t.sub << "/" << t.item;
                        // Equal first and last targets mean that all items share one position, so
                        // a single item is written: targets 10, 10, 10 give "= 1/2/10", and 10,
                        // 11, 12 give "= 1/2/10-12". Writing "10-10" or the wrong form would
                        // change how ItemLine pairs them.
                        if (p.targets.size() > 1 && p.targets.back().item != t.item)
                            text << "-" << p.targets.back().item;
                    }
                    text << "\n";
                }
                text << Escaped(p.text) << "\n";
            }
        }
        WriteFileAtomically(dir / volume.file, text.str());
    }
    manifest.insert("volumes", std::move(volumes));
    std::ostringstream out;
    out << manifest << "\n";
    WriteFileAtomically(dir / MANIFEST_FILE, out.str());
}

// Checks the manifest against the program's table first, so a mismatch there stops the build
// before the database writer is created. Pivot positions are checked later, as the paragraphs are
// written.
EditionBuildReport BuildEdition(const EditionFolder& edition, const fs::path& out) {
    const fs::path manifestFile = edition.folder / MANIFEST_FILE;  // named in messages about the manifest's facts
    const Edition* row = FindEdition(edition.code);
    if (!row) Fail(manifestFile, 1, "\"" + edition.code + "\" is not an edition of the program's edition table");
    if (row->translation != edition.translation)
        Fail(manifestFile, 1,
             edition.code + (row->translation ? " is a translation: the manifest says translation = true"
                                              : " is not a translation: the manifest says translation = false"));
    // The script is compared only for editions the table marks as Pali text; others may use either
    // one.
    if (row->paliText && row->romanScript != (edition.script == "roman"))
        Fail(manifestFile, 1, edition.code + " is written in " + (row->romanScript ? "roman" : "thai") + " script");
    if (edition.standIn && !row->translation) Fail(manifestFile, 1, "only a translation has a stand-in");
    // A count of 0 in the table means no limit is checked. Fewer volumes than the table gives are
    // accepted, so a part of an edition can be built.
    if (row->volumes > 0 && int(edition.volumes.size()) > row->volumes)
        Fail(manifestFile, 1,
             edition.code + " has " + std::to_string(row->volumes) + " volumes, the manifest lists " +
                 std::to_string(edition.volumes.size()));

    // The pivot positions that exist: the items of the pivot edition's pages.
    std::optional<ResourceTables> tables;
    // Looked up on the first position to be checked and kept for the rest, so an edition that maps
    // nothing needs no pivot data. It points into tables, which is therefore declared outside the
    // lambda and must stay alive as long as the lambda is used.
    const IntKeyTable* pivotItems = nullptr;
    auto pivotHas = [&](const PivotRef& ref) {
        if (!pivotItems) {
            tables = ResourceTables::OpenOnFirstUse(out);
            const auto& items = tables->BookItems();
            auto it = items.find("pali");
            if (it == items.end()) throw EditionFormatError(out.string() + ": the data folder has no pivot items");
            pivotItems = &it->second;
        }
        return pivotItems->Contains(
            PackKey(std::uint32_t(ref.volume), std::uint32_t(ref.sub), std::uint32_t(ref.item)));
    };

    const bool thai = edition.script == "thai";
    const DatabaseLayout& layout = row->layout;
    DbWriter db(out, layout);
    EditionBuildReport report{.code = edition.code};
    {
        // The prepared statements live in this block, so they are finalized before Describe and
        // Finish are called on the writer.
        auto& sql = db.Database();
        sql.exec("CREATE TABLE volume_name (volume INTEGER PRIMARY KEY, name TEXT)");
        // One row per item and page: a paragraph numbered 5-7 gives three rows with the same start
        // and end, and one that runs over two pages gives rows for both, with begins 1 on the
        // first and 0 on the second. The end is exclusive.
        sql.exec(
            "CREATE TABLE paragraph (volume INTEGER, page INTEGER, item INTEGER, start INTEGER, end INTEGER, begins "
            "INTEGER, pivot_volume INTEGER, pivot_sub INTEGER, pivot_item INTEGER, exact INTEGER)");
        sql.exec(
            "CREATE TABLE segment (volume INTEGER, page INTEGER, id TEXT, pali TEXT, text TEXT, start INTEGER, end "
            "INTEGER, pivot_volume INTEGER, pivot_sub INTEGER, pivot_item INTEGER)");
        SQLite::Statement segments(sql, "INSERT INTO segment VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        SQLite::Statement names(sql, "INSERT INTO volume_name VALUES (?, ?)");
        SQLite::Statement paragraphs(sql, "INSERT INTO paragraph VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Runs on through all volumes, so row ids are unique in the database and follow reading
        // order.
        long id = 0;
        for (const auto& volume : edition.volumes) {
            const fs::path file = edition.folder / volume.file;
            names.bind(1, volume.number);
            names.bind(2, volume.name);
            names.exec();
            names.reset();
            ++report.volumes;
            // The paragraph that runs on from the page before.
            const FormatParagraph* current = nullptr;
            for (const auto& page : volume.pages) {
                std::string content;
                // Length of content as CodePoints counts it, kept in step with every addition to
                // content. The starts and ends stored below are taken from it, so an addition to
                // one without the other would shift all later positions on the page.
                std::size_t length = 0;
                std::vector<int> items;
                struct Span {
                    const FormatParagraph* paragraph;
                    std::size_t start, end;
                    bool begins;
                };
                std::vector<Span> spans;
                // Assumes that the last item of the page before continues at the top of this one.
                // An end of 0 marks a span as still open; the loop below closes it or drops it.
                if (current) spans.push_back({current, 0, 0, false});
                for (const auto& p : page.paragraphs) {
                    // The line break between paragraphs counts as one position, so the next
                    // paragraph starts just after it.
                    if (!content.empty()) {
                        content += "\n";
                        ++length;
                    }
                    if (p.heading || !p.items.empty()) {
                        // A heading or a new item ends the open span. Length already includes the
                        // line break just added, hence the minus 1: after "abc" and its break
                        // length is 4, the old span ends at 3 and a new item starts at 4. With
                        // length 0 nothing came before, so the assumed continuation is removed.
                        if (!spans.empty() && spans.back().end == 0) {
                            // The paragraph before runs on to this page only when its text does.
                            if (!spans.back().begins && length == 0)
                                spans.pop_back();
                            else
                                spans.back().end = length - 1;
                        }
                        // After a heading, text belongs to no item until the next item line; for
                        // an item paragraph this is set again below.
                        current = nullptr;
                    }
                    std::string text = p.untranslated ? edition.untranslatedText : p.text;
                    if (!p.segment.empty()) {
                        for (const auto& target : p.targets)
                            if (!pivotHas(target))
                                Fail(file, p.line,
                                     "segment " + p.segment + " maps to " + std::to_string(target.volume) + "/" +
                                         std::to_string(target.sub) + "/" + std::to_string(target.item) +
                                         ", which the pivot does not have");
                        // A segment without a mapping is stored with the default PivotRef.
                        PivotRef to = p.targets.empty() ? PivotRef{} : p.targets[0];
                        segments.bind(1, volume.number);
                        segments.bind(2, page.number);
                        segments.bind(3, p.segment);
                        segments.bind(4, p.pali);
                        // The text column stays empty for an untranslated segment, while the page
                        // content and the end position below use the placeholder wording. Readers
                        // of the table can thus tell the two apart.
                        segments.bind(5, p.untranslated ? std::string() : p.text);
                        segments.bind(6, int64_t(length));
                        segments.bind(7, int64_t(length + CodePoints(text)));
                        segments.bind(8, to.volume);
                        segments.bind(9, to.sub);
                        segments.bind(10, to.item);
                        segments.exec();
                        segments.reset();
                    }
                    if (!p.items.empty()) {
                        std::string number = std::to_string(p.items.front());
                        if (p.items.size() > 1) number += "-" + std::to_string(p.items.back());
                        // The number is put in front of the text before the span is measured, so
                        // the span covers it: items 5 to 7 begin with "[5-7] ". In a Thai-script
                        // edition it goes through RomanToThai first.
                        text = "[" + (thai ? RomanToThai(number) : number) + "] " + text;
                        for (std::size_t i = 0; i < p.targets.size(); ++i)
                            if (!pivotHas(p.targets[i]))
                                Fail(file, p.line,
                                     "item " + std::to_string(p.items[i]) + " maps to " +
                                         std::to_string(p.targets[i].volume) + "/" + std::to_string(p.targets[i].sub) +
                                         "/" + std::to_string(p.targets[i].item) + ", which the pivot does not have");
                        // The end is left open until a later heading, item or the end of the page.
                        // The span and current hold the address of a paragraph in edition, which
                        // is const here and outlives both loops.
                        spans.push_back({&p, length, 0, true});
                        current = &p;
                        ++report.paragraphs;
                        if (!p.targets.empty()) ++report.linked;
                    }
                    content += text;
                    length += CodePoints(text);
                }
                // Closes the span still open at the end of the page. Current is kept, so the same
                // paragraph is tried again at the top of the next page.
                if (!spans.empty() && spans.back().end == 0) spans.back().end = length;
                for (const auto& span : spans) {
                    for (std::size_t i = 0; i < span.paragraph->items.size(); ++i) {
                        int item = span.paragraph->items[i];
                        // Lists each number once, in order of first appearance, for the page's
                        // "items" column; an item carried over from the page before comes first.
                        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
                        PivotRef to = i < span.paragraph->targets.size() ? span.paragraph->targets[i] : PivotRef{};
                        paragraphs.bind(1, volume.number);
                        paragraphs.bind(2, page.number);
                        paragraphs.bind(3, item);
                        paragraphs.bind(4, int64_t(span.start));
                        paragraphs.bind(5, int64_t(span.end));
                        paragraphs.bind(6, span.begins ? 1 : 0);
                        paragraphs.bind(7, to.volume);
                        paragraphs.bind(8, to.sub);
                        paragraphs.bind(9, to.item);
                        paragraphs.bind(10, span.paragraph->exact ? 1 : 0);
                        paragraphs.exec();
                        paragraphs.reset();
                    }
                }
                std::vector<Value> values;
                // The values follow the order of the layout's columns, which differs between
                // editions. A column not known here gets empty text, so the row always has one
                // value per column.
                for (const auto& column : layout.columns) {
                    if (column == "_id")
                        values.emplace_back(++id);
                    else if (column == "volume" || column == "book")
                        values.emplace_back(volume.number);
                    else if (column == "page")
                        values.emplace_back(page.number);
                    else if (column == "items")
                        values.emplace_back(ItemsText(items));
                    else if (column == "content")
                        values.emplace_back(content);
                    else
                        values.emplace_back(std::string());
                }
                db.Row(values);
                ++report.pages;
            }
        }
        // Built after all rows are in, so SQLite doesn't have to update them at each insert.
        sql.exec("CREATE INDEX paragraph_pivot ON paragraph (pivot_volume, pivot_sub, pivot_item)");
        sql.exec("CREATE INDEX paragraph_page ON paragraph (volume, page)");
        sql.exec("CREATE INDEX segment_page ON segment (volume, page)");
        sql.exec("CREATE INDEX segment_id ON segment (id)");
    }
    db.Describe("edition_facts", {{"code", edition.code},
                                  {"name_th", edition.thaiName},
                                  {"name_en", edition.englishName},
                                  {"script", edition.script},
                                  {"language", edition.language},
                                  {"licence", edition.licence},
                                  {"attribution", edition.attribution}});
    db.Finish();
    // A translation built from its real text no longer stands in; one built as a stand-in does.
    if (row->translation) {
        auto standIns = ReadStandIns(out);
        if (edition.standIn)
            standIns.insert(edition.code);
        else
            standIns.erase(edition.code);
        WriteStandIns(out, standIns);
    }
    return report;
}

}  // namespace pv::data
