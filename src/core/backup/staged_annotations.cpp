/*
 * Collects the note and mark changes of one import in memory, in one map of pages for each kind,
 * keyed by relative path. Each change first goes through LoadNote or LoadMark, which read the
 * page's file through the stage on first use and return the kept page after that. The append and
 * merge methods alter only the kept page and set its flags. Flush turns those flags into file
 * writes and Note rows, so nothing changed here reaches the stage before it runs.
 */
#include "core/backup/staged_annotations.h"

#include <system_error>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/backup/import_stage.h"
#include "core/catalogue/constants.h"
#include "core/userdata/user_database_files.h"
#include "core/userdata/user_databases.h"
#include "core/utils/json_depth.h"

namespace pv::backup {

namespace fs = std::filesystem;
using nlohmann::json;

std::string NoteSafeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Compared as unsigned: where char is signed, the bytes of multi-byte UTF-8 characters are
        // negative and would be dropped as controls.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        out += c;
    }
    return out;
}

StagedAnnotations::StagedAnnotations(ImportStage& stage, std::function<void(const std::string&)> problem)
    : stage_(stage), problem_(std::move(problem)) {}

StagedAnnotations::NotePage* StagedAnnotations::LoadNote(int volume, int page, const std::string& code) {
    fs::path relative = annotations::NoteFilePath(NOTES_DIR, code, volume, page);
    // A page whose file could not be parsed is remembered, so its problem is reported once however
    // many entries name it.
    if (brokenNotes_.count(relative)) return nullptr;
    auto it = notes_.find(relative);
    if (it != notes_.end()) return &it->second;
    NotePage note;
    if (auto existing = stage_.Read(relative)) {
        try {
            // Parsed before the page is kept: when this throws, the page never enters notes_, so
            // Flush cannot overwrite the local file.
            note.plain = annotations::NotePlainText(*existing);
        } catch (const std::exception& e) {
            brokenNotes_.insert(relative);
            problem_("note " + (stage_.DataDir() / relative).string() + " kept, nothing added to it: " + e.what());
            return nullptr;
        }
        note.xml = std::move(*existing);
    }
    // Map entries do not move when others are added, so the pointer stays valid while further
    // pages load.
    return &notes_.emplace(relative, std::move(note)).first->second;
}

bool StagedAnnotations::AppendNote(int volume, int page, const std::string& code, const std::string& text) {
    // The file name holds two digits of volume and four of page: other numbers name no page.
    if (volume < 1 || volume > 99 || page < 1 || page > 9999 || !annotations::IsSafeCode(code)) return false;
    std::string clean = NoteSafeText(text);
    if (clean.empty()) return false;
    NotePage* note = LoadNote(volume, page, code);
    if (!note) return false;
    std::optional<std::string> existing;
    // Empty xml means there is no note text to extend; that is passed on as nullopt rather than as
    // an empty document.
    if (!note->xml.empty()) existing = note->xml;
    annotations::NoteAppend change;
    try {
        change = annotations::AppendToNoteXml(
            existing, (stage_.DataDir() / annotations::NoteFilePath(NOTES_DIR, code, volume, page)).string(), clean);
    } catch (const std::exception& e) {
        problem_(std::string("note not imported: ") + e.what());
        return false;
    }
    // Set even when the text is then not appended: the Note row is still brought up to date, while
    // `changed` stays false and the file is not rewritten.
    note->touched = true;
    if (!change.appended) return false;
    note->xml = std::move(change.xml);
    // Replaced together with the xml, because Flush writes the file from one and the row from the
    // other.
    note->plain = std::move(change.combined);
    note->changed = true;
    return true;
}

void StagedAnnotations::MirrorNote(int volume, int page, const std::string& code) {
    if (volume < 1 || volume > 99 || page < 1 || page > 9999 || !annotations::IsSafeCode(code)) return;
    NotePage* note = LoadNote(volume, page, code);
    // A page without note text gets no row.
    if (note && !note->xml.empty()) note->touched = true;
}

StagedAnnotations::MarkPage* StagedAnnotations::LoadMark(const fs::path& relative) {
    auto it = marks_.find(relative);
    if (it != marks_.end()) return &it->second;
    MarkPage mark;
    if (auto existing = stage_.Read(relative)) {
        // The file's own entries are kept as they are, whatever their form.
        try {
            // Checked before parsing, so an oversized file is never built into a JSON tree. All
            // three failures end in the same report.
            if (existing->size() > MAX_MARK_FILE_BYTES) throw std::runtime_error("too large for a mark file");
            mark.steps = ParseJsonBounded(*existing);
            if (!mark.steps.is_array()) throw std::runtime_error("not a list of steps");
        } catch (const std::exception& e) {
            problem_("mark file " + (stage_.DataDir() / relative).string() + " left as it is: " + e.what());
            return nullptr;
        }
        for (const auto& step : mark.steps) {
            // Every entry is known by its text, but only one with numbers at positions 1 and 2 has
            // a range: [true, 5, 12, "yellow"] gives (5, 12), while an object is kept in `dumps`
            // alone.
            mark.dumps.insert(step.dump());
            if (step.is_array() && step.size() >= 3 && step[1].is_number() && step[2].is_number())
                mark.ranges.insert({step[1].get<double>(), step[2].get<double>()});
        }
    }
    return &marks_.emplace(relative, std::move(mark)).first->second;
}

// The step must be an array with numbers at positions 1 and 2; they are read without a check.
bool StagedAnnotations::AppendMark(int volume, int page, const std::string& code, const json& step) {
    if (volume < 1 || volume > 99 || page < 1 || page > 9999 || !annotations::IsSafeCode(code)) return false;
    MarkPage* mark = LoadMark(annotations::MarkFilePath(MARKS_DIR, code, volume, page));
    if (!mark) return false;
    std::pair<double, double> range{step[1].get<double>(), step[2].get<double>()};
    // Only an exact match counts: with (5, 12) present, another colour for 5 to 12 is refused, but
    // 5 to 13 is added.
    if (mark->ranges.count(range)) return false;
    mark->ranges.insert(range);
    mark->dumps.insert(step.dump());
    mark->steps.push_back(step);
    mark->changed = true;
    return true;
}

// Compares whole steps rather than ranges, unlike AppendMark: beside a local [true, 5, 12,
// "yellow"], an archived [true, 5, 12, "red"] is added.
int StagedAnnotations::MergeMarkFile(const fs::path& relative, const std::string& archived) {
    json theirs;
    try {
        if (archived.size() > MAX_MARK_FILE_BYTES) throw std::runtime_error("too large for a mark file");
        theirs = ParseJsonBounded(archived);
    } catch (const std::exception& e) {
        problem_("mark file " + (stage_.DataDir() / relative).string() + " not merged: " + e.what());
        return 0;
    }
    if (!theirs.is_array()) {
        problem_("mark file " + (stage_.DataDir() / relative).string() + " not merged: not a list of steps");
        return 0;
    }
    MarkPage* mark = LoadMark(relative);
    if (!mark) return 0;
    int added = 0;
    for (auto& step : theirs) {
        // The insert is also the test, so a step that the archive repeats is added once.
        if (!mark->dumps.insert(step.dump()).second) continue;
        if (step.is_array() && step.size() >= 3 && step[1].is_number() && step[2].is_number())
            mark->ranges.insert({step[1].get<double>(), step[2].get<double>()});
        // Moved last, since the lines above still read the step.
        mark->steps.push_back(std::move(step));
        ++added;
    }
    if (added) mark->changed = true;
    return added;
}

void StagedAnnotations::Flush() {
    for (auto& [relative, mark] : marks_)
        if (mark.changed) stage_.Write(relative, mark.steps.dump());
    bool rows = false;
    for (auto& [relative, note] : notes_) {
        if (note.changed) stage_.Write(relative, note.xml);
        rows = rows || note.touched;
    }
    // Without a touched note the database is not even staged.
    if (!rows) return;
    const fs::path noteDb = stage_.Database(NOTE_DB_FILE, NOTE_DB_VERSION);
    std::error_code ec;
    // Must be asked before the open below, which creates the file; only a new database gets the
    // version number.
    bool fresh = !fs::exists(noteDb, ec);
    SQLite::Database db(noteDb.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(annotations::NoteEntity().CreateSql());
    if (fresh) db.exec("PRAGMA user_version = " + std::to_string(NOTE_DB_VERSION));
    std::vector<annotations::NoteStore::Merge> merges;
    for (const auto& [relative, note] : notes_) {
        if (!note.touched) continue;
        auto place = annotations::ParseNoteFilePath(relative);
        if (!place) continue;
        annotations::NoteRow row;
        row.volume = place->volume;
        row.page = place->page;
        row.code = place->code;
        row.filename = (stage_.DataDir() / relative).string();
        row.text = note.plain;
        // `changed` tells MergeInto whether this import altered the note's text or only wants its
        // row present.
        merges.push_back({std::move(row), note.changed});
    }
    const int changes = annotations::NoteStore::MergeInto(db, merges);
    // A database that gains nothing stays as it is, byte for byte.
    if (changes == 0) stage_.DiscardDatabase(NOTE_DB_FILE);
}

}  // namespace pv::backup
