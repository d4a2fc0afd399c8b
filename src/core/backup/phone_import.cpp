/*
 * Merges the notes and highlights of iOS and Android backups, which are JSON objects, into the
 * user's annotations. The file importers read and parse the backup before an ImportStage exists,
 * so a file that is not a backup never touches the data folder; then the entries go through
 * StagedAnnotations, the summary counts those accepted, and Finish flushes and commits in that
 * order. The shorter ImportIOSData overloads lead to the one that takes both a filter and a
 * progress. AppendPCMark stands apart and writes straight to a mark file, without a stage.
 */
#include "core/backup/phone_import.h"

#include <cstdint>
#include <map>
#include <system_error>
#include <vector>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/backup/import_stage.h"
#include "core/backup/staged_annotations.h"
#include "core/backup/zip_archive.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/errors/uncaught.h"
#include "core/utils/file_io.h"
#include "core/utils/json_depth.h"
#include "core/utils/utf8.h"

namespace pv::backup {

namespace fs = std::filesystem;
using nlohmann::json;
using Kind = BackupError::Kind;

// Indexed by highlight number minus 1. Entries 11 to 15 repeat the first five colours.
const std::array<const char*, 15> DEFAULT_IOS_HIGHLIGHT_PALETTE = {
    "#B982CB", "#8C38BD", "#2DF487", "#99C860", "#DDEE0E", "#FDE0D2", "#B5E0F4", "#E78EC2",
    "#DD28BD", "#A52A33", "#B982CB", "#8C38BD", "#2DF487", "#99C860", "#DDEE0E"};

namespace {

// A phone backup of many thousand notes and highlights stays far below this; a larger file
// (or member) is not read into memory, let alone parsed.
constexpr std::uintmax_t MAX_PHONE_BACKUP_BYTES = 32ull << 20;

// A missing key, a text such as "5", a floating-point 5.0 and a number outside 32 bits all give
// the fallback.
int IntOf(const json& object, const char* key, int otherwise = 0) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return otherwise;
    auto value = it->get<long long>();
    // Read as long long and compared before the cast: 3000000000 gives the fallback and not a
    // wrapped negative number.
    if (value < INT32_MIN || value > INT32_MAX) return otherwise;
    return int(value);
}

std::string TextOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a reference into the object or to one shared empty array, so the loops need no test for
// a missing list; the object must outlive the reference.
const json& ArrayOf(const json& object, const char* key) {
    static const json EMPTY = json::array();
    auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : EMPTY;
}

std::string CodeOf(const std::map<int, std::string>& table, int number) {
    auto it = table.find(number);
    return it == table.end() ? std::string() : it->second;
}

// The JSON object of a phone backup; BackupError(NotABackup) for anything else.
json ParseBackup(const std::string& text, const std::string& what) {
    if (!IsValidUtf8(text)) throw BackupError(Kind::NotABackup, what + " is not UTF-8 text");
    json doc;
    try {
        doc = ParseJsonBounded(text);
    } catch (const std::exception& e) {
        throw BackupError(Kind::NotABackup, what + " is not valid JSON: " + e.what());
    }
    if (!doc.is_object()) throw BackupError(Kind::NotABackup, what + " is not a JSON object");
    return doc;
}

std::string ReadBackupFile(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) throw BackupError(Kind::Other, "cannot read " + file.string() + ": " + ec.message());
    if (size > MAX_PHONE_BACKUP_BYTES)
        throw BackupError(Kind::NotABackup, file.string() + " is too large for a backup");
    try {
        return ReadWholeFile(file);
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, e.what());
    }
}

// Takes what follows the last dot of the whole path, in lower case: Backup.PVZ gives pvz,
// notes.tar.zip gives zip, and a path without a dot gives an empty string.
std::string Ending(const fs::path& file) {
    std::string text = file.string();
    auto dot = text.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ending = text.substr(dot + 1);
    for (auto& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending;
}
}  // namespace

// The backup's own palette wins over the built-in one. Number 3 looks for highlight3 in the first
// object of the palette and, if that is missing or empty, takes index 2, #2DF487; 0 or 16 gives
// the default mark colour.
std::string ResolveIOSHighlightColor(int number, const json& palette) {
    if (number < 1 || number > 15) return annotations::DEFAULT_MARK_COLOUR;
    if (palette.is_array() && !palette.empty() && palette[0].is_object()) {
        std::string colour = TextOf(palette[0], ("highlight" + std::to_string(number)).c_str());
        if (!colour.empty()) return colour;
    }
    return DEFAULT_IOS_HIGHLIGHT_PALETTE[std::size_t(number - 1)];
}

// Returns false when the code is refused or the range is already marked, and throws when an
// existing file cannot be read as a list, so that such a file is not overwritten.
bool AppendPCMark(const fs::path& marksDir, const std::string& code, int volume, int page, int start, int end,
                  const std::string& colour) {
    // The code becomes a folder name, so it is checked before a path is built from it.
    if (!annotations::IsSafeCode(code)) return false;
    fs::create_directories(marksDir / code);
    const fs::path file = annotations::MarkFilePath(marksDir, code, volume, page);
    json steps = json::array();
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // The file's own entries are kept as they are, whatever their form.
        try {
            steps = ParseJsonBounded(ReadWholeFile(file));
        } catch (const std::exception& e) {
            throw std::runtime_error("mark file " + file.string() + " left as it is: " + e.what());
        }
        if (!steps.is_array()) throw std::runtime_error("mark file " + file.string() + " left as it is: not a list");
    }
    // Only start and end count as identity: with [true, 5, 9, colour] in the file, a new mark from
    // 5 to 9 is refused whatever its colour. Comparing as double lets 5.0 match 5, and entries of
    // another form are passed over.
    for (const auto& step : steps)
        if (step.is_array() && step.size() >= 3 && step[1].is_number() && step[2].is_number() &&
            step[1].get<double>() == start && step[2].get<double>() == end)
            return false;
    steps.push_back(json::array({true, start, end, colour}));
    WriteFileAtomically(file, steps.dump());
    return true;
}

namespace {

bool ProcessIOSObject(const std::string& text, StagedAnnotations& annotations, ImportSummary& summary,
                      const EditionFilter& enabled, const TransferProgress& progress) {
    json doc = ParseBackup(text, "the iOS backup");
    // A missing version counts as 1 and is refused before anything is appended.
    if (IntOf(doc, "version", 1) < 2) return false;
    // A filter given by the caller decides alone. Without one the catalogue decides, and with no
    // catalogue every code found in the table passes.
    auto isEnabled = [&](const std::string& code) {
        if (code.empty()) return false;
        if (enabled) return enabled(code);
        return !HasCatalogue() || Cat().IsCodeEnabled(code);
    };
    // Shared by both loops, so cancelling is checked at every 4096th entry of bookmarks and
    // highlights together.
    std::size_t seen = 0;
    for (const auto& bookmark : ArrayOf(doc, "bookmarks")) {
        if (++seen % 4096 == 0) progress.CheckCancel();
        if (!bookmark.is_object()) continue;
        std::string code = CodeOf(IOS_CODE_TABLE, IntOf(bookmark, "code", -1));
        if (!isEnabled(code)) continue;
        if (annotations.AppendNote(IntOf(bookmark, "volume"), IntOf(bookmark, "page"), code, TextOf(bookmark, "note")))
            ++summary.notes;
    }
    const json& palette = ArrayOf(doc, "highlightColors");
    for (const auto& highlight : ArrayOf(doc, "highlights")) {
        if (++seen % 4096 == 0) progress.CheckCancel();
        if (!highlight.is_object()) continue;
        std::string code = CodeOf(IOS_CODE_TABLE, IntOf(highlight, "code", -1));
        if (!isEnabled(code)) continue;
        int volume = IntOf(highlight, "volume"), page = IntOf(highlight, "page");
        int start = IntOf(highlight, "start"), end = IntOf(highlight, "end");
        // IntOf gives 0 for a missing or unusable volume or page. An empty range such as 10 to 10
        // or a reversed one is skipped, while 10 to 11 is kept.
        if (volume == 0 || page == 0 || end <= start) continue;
        std::string colour = ResolveIOSHighlightColor(IntOf(highlight, "color"), palette);
        if (annotations.AppendMark(volume, page, code, json::array({true, start, end, colour}))) ++summary.marks;
    }
    return true;
}

// The callback keeps a reference to the summary, which must therefore outlive the returned object.
// A problem is both reported and listed for the caller.
StagedAnnotations Annotations(ImportStage& stage, ImportSummary& summary) {
    return StagedAnnotations(stage, [&summary](const std::string& what) {
        ReportUncaught(what);
        summary.problems.push_back(what);
    });
}

// Flush has to come before Commit, which puts in place only what is staged by then. The second
// check is the last point for cancelling: after it the files are swapped, and 100 is reported only
// once that has succeeded.
void Finish(ImportStage& stage, StagedAnnotations& annotations, const TransferProgress& progress) {
    progress.CheckCancel();
    annotations.Flush();
    progress.CheckCancel();
    stage.Commit();
    progress.Report(100);
}

// Errors of the data folder (a damaged note.sqlite, a full disk) are not the backup's fault.
template <typename Work>
void Guarded(const fs::path& file, Work&& work) {
    try {
        work();
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, "import of " + file.string() + " stopped: " + e.what());
    }
}

}  // namespace

bool ProcessIOSData(const std::string& text, const fs::path& dataDir, ImportSummary& summary,
                    const EditionFilter& enabled) {
    bool processed = false;
    // The text is parsed only after the stage is made, unlike in ImportIOSData; if that throws,
    // the stage's destructor removes the staging folder. The annotations object is declared after
    // the stage it works on, so it is destroyed first.
    Guarded(dataDir, [&] {
        ImportStage stage(dataDir);
        auto annotations = Annotations(stage, summary);
        processed = ProcessIOSObject(text, annotations, summary, enabled, {});
        Finish(stage, annotations, {});
    });
    return processed;
}

void ImportIOSData(const fs::path& file, const fs::path& dataDir, ImportSummary& summary, const EditionFilter& enabled,
                   const TransferProgress& progress) {
    summary.kind = "ios";
    // The whole backup is read and checked before the data folder is touched.
    std::vector<std::string> texts;
    if (Ending(file) == "pvz" || Ending(file) == "zip") {  // an archive, perhaps renamed
        ZipReader zip(file);
        zip.CheckLimits();
        for (const auto& member : zip.Members()) {
            if (member.directory || member.symlink) continue;
            // One oversized member refuses the whole archive; it is not skipped.
            if (member.size > MAX_PHONE_BACKUP_BYTES)
                throw BackupError(Kind::NotABackup, member.name + " is too large for a phone backup");
            texts.push_back(zip.Read(member));
        }
    } else {
        texts.push_back(ReadBackupFile(file));
    }
    if (texts.empty()) throw BackupError(Kind::NotABackup, file.string() + " is an empty archive; nothing imported");
    // All texts are checked before the first is imported, so a bad second member stops the import
    // before anything is staged. Each parsed document is dropped again and ProcessIOSObject parses
    // the text anew.
    for (const auto& text : texts) {
        // The first phone versions wrote a layout this program cannot read: saying so beats a
        // success that imported nothing.
        json doc = ParseBackup(text, "the iOS backup");
        auto version = doc.find("version");
        // Looked up directly, because IntOf would turn a missing version, "2" or 2.0 into 1 and
        // the message would name a version the file does not have.
        if (version == doc.end() || !version->is_number_integer())
            throw BackupError(Kind::NotABackup, file.string() +
                                                    " is an iOS backup without a version, which cannot be read; "
                                                    "nothing imported");
        if (IntOf(doc, "version", 1) < 2)
            throw BackupError(Kind::NotABackup, file.string() + " is an iOS backup of version " +
                                                    std::to_string(version->get<long long>()) +
                                                    ", which cannot be read (version 2 and later can); nothing "
                                                    "imported");
    }
    progress.Report(30);
    // One stage serves all members of an archive, so a failure in any of them before the commit
    // drops them all.
    Guarded(file, [&] {
        ImportStage stage(dataDir);
        auto annotations = Annotations(stage, summary);
        for (const auto& text : texts) ProcessIOSObject(text, annotations, summary, enabled, progress);
        progress.Report(60);
        Finish(stage, annotations, progress);
    });
}

void ImportIOSData(const fs::path& file, const fs::path& dataDir, ImportSummary& summary,
                   const EditionFilter& enabled) {
    ImportIOSData(file, dataDir, summary, enabled, {});
}

void ImportIOSData(const fs::path& file, const fs::path& dataDir, ImportSummary& summary,
                   const TransferProgress& progress) {
    // An empty filter leaves the choice of editions to the catalogue.
    ImportIOSData(file, dataDir, summary, {}, progress);
}

void ImportIOSData(const fs::path& file, const fs::path& dataDir, ImportSummary& summary) {
    ImportIOSData(file, dataDir, summary, EditionFilter{}, {});
}

// The counts and problems are dropped with the local summary; a problem still goes to
// ReportUncaught.
void ImportIOSData(const fs::path& file, const fs::path& dataDir) {
    ImportSummary summary;
    ImportIOSData(file, dataDir, summary);
}

void ImportAndroidData(const fs::path& file, const fs::path& dataDir, ImportSummary& summary,
                       const TransferProgress& progress) {
    summary.kind = "android";
    json doc = ParseBackup(ReadBackupFile(file), file.string());
    progress.Report(30);
    Guarded(file, [&] {
        ImportStage stage(dataDir);
        auto annotations = Annotations(stage, summary);
        std::size_t seen = 0;
        for (const auto& favourite : ArrayOf(doc, "favorite_table")) {
            if (++seen % 4096 == 0) progress.CheckCancel();
            if (!favourite.is_object()) continue;
            // No edition filter applies here, and an unknown number gives an empty code;
            // AppendNote's answer decides whether the entry counts.
            std::string code = CodeOf(ANDROID_CODE_TABLE, IntOf(favourite, "language_column", -1));
            if (annotations.AppendNote(IntOf(favourite, "volume_column"), IntOf(favourite, "page_column"), code,
                                       TextOf(favourite, "note_column")))
                ++summary.notes;
        }
        Finish(stage, annotations, progress);
    });
}

void ImportAndroidData(const fs::path& file, const fs::path& dataDir) {
    ImportSummary summary;
    ImportAndroidData(file, dataDir, summary);
}

}  // namespace pv::backup
