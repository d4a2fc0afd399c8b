// The edition format: an edition as a folder of plain files that anyone holding the rights to a
// text can write (README, "Editions built from files"), read back and built into a data folder.
//   edition.toml   the manifest: code (a row of the edition table), names, script, language,
//                  licence, attribution, translation and stand-in flags, the volumes in order
//   NNN.txt        one UTF-8 file per volume: "@page N", "@heading TEXT", "@item N[-M] [= V/S/I[-J]]"
//                  before a numbered paragraph, "@segment ID [= V/S/I]" (and "@pali TEXT") before a
//                  translated segment or "@untranslated", and one paragraph per other line
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pv::data {

// A fault in an edition folder, its message beginning "FILE:LINE: ".
class EditionFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A position in the pivot numbering (Siam volume, sub-volume, item).
struct PivotRef {
    int volume = 0, sub = 0, item = 0;
    bool operator==(const PivotRef&) const = default;
};

struct FormatParagraph {
    bool heading = false;
    std::vector<int> items;         // the numbers this paragraph begins, none for a plain one
    std::vector<PivotRef> targets;  // one per item, or empty: the items map nowhere
    bool exact = true;              // the items are the pivot's own numbers (not attached to a neighbour)
    // A translation's segment: its id, its Pali, and whether the source translates it.
    std::string segment, pali;
    bool untranslated = false;
    std::string text;
    int line = 0;  // in its volume file, for messages
};

struct FormatPage {
    int number = 0;
    std::vector<FormatParagraph> paragraphs;
};

struct FormatVolume {
    int number = 0;
    std::string name, file;
    std::vector<FormatPage> pages;
};

struct EditionFolder {
    std::string code, thaiName, englishName;
    std::string script = "roman";  // "thai" or "roman"
    std::string language = "pi";   // "pi", "en", "th"...
    std::string licence, attribution;
    bool translation = false;      // a translation (not Pali)
    bool standIn = false;          // it stands in for a translation the data set lacks
    std::string untranslatedText;  // what a page shows for a segment without a translation
    std::vector<FormatVolume> volumes;
    std::filesystem::path folder;  // where it was read from, for messages
};

inline constexpr const char* MANIFEST_FILE = "edition.toml";

// Reads and checks an edition folder; throws EditionFormatError naming the file and line of the
// first fault (a missing file, a volume out of order, a page out of order, a malformed line,
// text that is not UTF-8).
EditionFolder ReadEditionFolder(const std::filesystem::path& dir);
// Writes the folder's manifest and volume files (the converters' output), replacing the folder.
void WriteEditionFolder(const std::filesystem::path& dir, const EditionFolder& edition);

struct EditionBuildReport {
    std::string code;
    int volumes = 0;
    long pages = 0, paragraphs = 0, linked = 0;
};

// Builds an edition folder into the data folder `out`, which holds the pivot: the edition's
// database (its pages, its volumes' names and its paragraphs with their pivot positions) is
// written beside its final name and renamed over it when complete, and the data folder's list of
// stand-ins says whether it stands in for a translation. Throws EditionFormatError when the code
// is not a row of the edition table, does not fit that row, or an item maps to a pivot position
// that the pivot does not have.
EditionBuildReport BuildEdition(const EditionFolder& edition, const std::filesystem::path& out);

}  // namespace pv::data
