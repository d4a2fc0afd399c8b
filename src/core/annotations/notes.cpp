/*
 * Keeps page notes in two places: a rich-text XML file per page, and a row of the Note table with
 * its plain text for listing and searching. An append parses the XML, adds paragraphs, writes the
 * file and only then brings the row up to date, so a note that cannot be parsed stops the work
 * before either is changed. AppendToNoteXml does the XML part in memory, and WriteXmlNoteFile adds
 * the file and database steps. NoteStore opens a fresh connection in each of its non-static
 * methods, while ReadAll and MergeInto work on a connection the caller holds.
 */
#include "core/annotations/notes.h"
#include "core/catalogue/editions.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>
#include <pugixml.hpp>

#include "core/catalogue/constants.h"
#include "core/db/schema.h"
#include "core/db/user_database.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::annotations {

namespace fs = std::filesystem;

const db::Entity& NoteEntity() {
    static const db::Entity ENTITY{"Note",
                                   {{"volume", "INTEGER", true},
                                    {"page", "INTEGER", true},
                                    {"code", "VARCHAR(200)", true},
                                    {"filename", "VARCHAR(255)", true},
                                    {"text", "TEXT", true}}};
    return ENTITY;
}

// An empty code is refused because joining it to a folder would name that folder itself. Dots and
// slashes fail the character test, so ".." cannot climb out of the folder.
bool IsSafeCode(std::string_view code) {
    if (code.empty() || code.size() > 32) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The widths are minimums: volume 3 and page 12345 give "03-12345.xml", which ParseNoteFilePath
// also accepts.
fs::path NoteFilePath(const fs::path& notesDir, const std::string& code, int volume, int page) {
    char name[48];
    std::snprintf(name, sizeof name, "%02d-%04d.xml", volume, page);
    return notesDir / code / name;
}

std::optional<NotePlace> ParseNoteFilePath(const fs::path& file) {
    std::string name = file.filename().string(), code = file.parent_path().filename().string();
    if (!IsSafeCode(code) || name.size() < 11 || name.substr(name.size() - 4) != ".xml") return std::nullopt;
    auto dash = name.find('-');
    // The last four characters are known to be ".xml", so the dash lies before them and the
    // unsigned subtraction cannot wrap. For "12-0345.xml" the page part has 11 - 4 - 2 - 1 = 4
    // digits, giving volume 12 and page 345.
    if (dash == std::string::npos || dash < 2 || name.size() - 4 - dash - 1 < 4) return std::nullopt;
    std::string volume = name.substr(0, dash), page = name.substr(dash + 1, name.size() - 4 - dash - 1);
    for (const auto& part : {volume, page})
        if (part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return NotePlace{code, std::stoi(volume), std::stoi(page)};
}

namespace {
// The control writes a text with a space at either end between quotes, and reads it back without.
std::string TextOf(const pugi::xml_node& child) {
    std::string text = child.text().get();
    // The size test keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

// In pugixml a child of a missing node is again an empty node, so a document without these
// elements gives an empty handle, which Parse turns into an error. The handle points into the
// document, which must outlive it.
pugi::xml_node Layout(pugi::xml_document& doc) { return doc.child("richtext").child("paragraphlayout"); }

// Each paragraph ends with a line break, the last one too: paragraphs "a" and "b" give "a\nb\n".
// Only element children count, so loose text directly inside a paragraph is left out.
std::string PlainText(const pugi::xml_node& layout) {
    std::string out;
    for (auto paragraph : layout.children("paragraph")) {
        for (auto child : paragraph.children())
            if (child.type() == pugi::node_element) out += TextOf(child);
        out += '\n';
    }
    return out;
}

// The declaration flag keeps the XML declaration in the tree, so that saving writes it back. The
// last flag keeps white space that is the only content of an element; without it the single space
// that AppendToNoteXml writes for an empty line would be lost on the next read.
const unsigned PARSE_FLAGS = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

void Parse(pugi::xml_document& doc, std::string_view xml, const std::string& what) {
    auto result = doc.load_buffer(xml.data(), xml.size(), PARSE_FLAGS, pugi::encoding_utf8);
    if (!result) throw std::runtime_error("cannot read the note " + what + ": " + result.description());
    if (!Layout(doc)) throw std::runtime_error("the note " + what + " has no paragraph layout");
}

SQLite::Database Open(const fs::path& path) {
    // Waits for another thread's or process's write (the busy timeout).
    SQLite::Database db = pv::db::OpenUserDatabase(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Runs at each opening, so the statement must accept a table that is already there.
    db.exec(NoteEntity().CreateSql());
    return db;
}

// The column numbers follow the order of the SELECT in COLUMNS; change the two together. The
// statement must be standing on a row.
NoteRow RowOf(SQLite::Statement& q) {
    NoteRow r;
    r.id = q.getColumn(0).getInt64();
    r.volume = q.getColumn(1).getInt();
    r.page = q.getColumn(2).getInt();
    r.code = q.getColumn(3).getString();
    r.filename = q.getColumn(4).getString();
    r.text = q.getColumn(5).getString();
    return r;
}

const char* COLUMNS = "SELECT id, volume, page, code, filename, text FROM Note";
}  // namespace

std::string NotePlainText(std::string_view xml) {
    pugi::xml_document doc;
    Parse(doc, xml, "text");
    return PlainText(Layout(doc));
}

NoteStore::NoteStore(fs::path database) : path_(std::move(database)) {}

// An empty filter matches each text, since instr finds an empty string at position 1. The code's
// placeholder is added and bound under the same condition, which keeps the number of bindings
// right.
std::vector<NoteRow> NoteStore::GetNotes(const std::optional<std::string>& code, const std::string& filter) const {
    auto db = Open(path_);
    // instr: the filter is text, not a LIKE pattern.
    std::string sql = std::string(COLUMNS) + " WHERE instr(text, ?) > 0";
    if (code) sql += " AND code = ?";
    sql += " ORDER BY volume, page, id";
    SQLite::Statement q(db, sql);
    q.bind(1, filter);
    if (code) q.bind(2, *code);
    std::vector<NoteRow> rows;
    while (q.executeStep()) rows.push_back(RowOf(q));
    return rows;
}

std::optional<NoteRow> NoteStore::Find(int volume, int page, const std::string& code) const {
    auto db = Open(path_);
    // Should a page have several rows, the oldest id is the one returned, so the answer is stable.
    SQLite::Statement q(db, std::string(COLUMNS) + " WHERE volume = ? AND page = ? AND code = ? ORDER BY id LIMIT 1");
    q.bind(1, volume);
    q.bind(2, page);
    q.bind(3, code);
    if (!q.executeStep()) return std::nullopt;
    return RowOf(q);
}

// Tries the update first and inserts only when no row was changed. Both happen in one transaction,
// so no other connection can add the page's row in between, and an exception before the commit
// rolls everything back. The file name is used only for a new row; an existing one keeps its own.
void NoteStore::SaveText(int volume, int page, const std::string& code, const std::string& filename,
                         const std::string& text) const {
    auto db = Open(path_);
    SQLite::Transaction transaction(db);
    if (text.empty()) {
        SQLite::Statement q(db, "DELETE FROM Note WHERE volume = ? AND page = ? AND code = ?");
        q.bind(1, volume);
        q.bind(2, page);
        q.bind(3, code);
        q.exec();
    } else {
        SQLite::Statement update(db, "UPDATE Note SET text = ? WHERE volume = ? AND page = ? AND code = ?");
        update.bind(1, text);
        update.bind(2, volume);
        update.bind(3, page);
        update.bind(4, code);
        if (update.exec() == 0) {
            SQLite::Statement insert(db,
                                     "INSERT INTO Note (volume, page, code, filename, text) VALUES (?, ?, ?, ?, ?)");
            insert.bind(1, volume);
            insert.bind(2, page);
            insert.bind(3, code);
            insert.bind(4, filename);
            insert.bind(5, text);
            insert.exec();
        }
    }
    transaction.commit();
}

void DeleteNote(const std::filesystem::path& notesDir, const std::filesystem::path& noteDb, int volume, int page,
                const std::string& code) {
    if (!IsSafeCode(code)) return;
    std::error_code ec;
    // A missing file is no error here, so a row without a file can still be deleted. A real
    // failure throws before the row is touched, and the note stays listed.
    std::filesystem::remove(NoteFilePath(notesDir, code, volume, page), ec);
    if (ec) throw std::runtime_error("cannot delete the note file: " + ec.message());
    // The empty text is what makes SaveText delete the row.
    NoteStore(noteDb).SaveText(volume, page, code, "", "");
}

// Leaves id and filename at their defaults. MergeInto stores the file name it is given, so it has
// to be filled in before such rows are merged.
std::vector<NoteRow> NoteStore::ReadAll(SQLite::Database& db) {
    std::vector<NoteRow> rows;
    if (!pv::db::HasTable(db, "Note")) return rows;
    SQLite::Statement q(db, "SELECT volume, page, code, text FROM Note ORDER BY id");
    while (q.executeStep()) {
        NoteRow row;
        row.volume = q.getColumn(0).getInt();
        row.page = q.getColumn(1).getInt();
        row.code = q.getColumn(2).getString();
        row.text = q.getColumn(3).getString();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Expects the Note table to exist in the database. Rows are matched by volume, page and code; ids
// from the incoming rows are ignored. A replaced row counts as a change even when its text was the
// same.
int NoteStore::MergeInto(SQLite::Database& db, const std::vector<Merge>& rows) {
    SQLite::Transaction transaction(db);
    // The rows there are, by page: one pass, then a lookup per page merged.
    std::map<std::tuple<int, int, std::string>, long long> ids;
    {
        SQLite::Statement all(db, "SELECT id, volume, page, code FROM Note ORDER BY id");
        while (all.executeStep())
            ids.emplace(std::tuple{all.getColumn(1).getInt(), all.getColumn(2).getInt(), all.getColumn(3).getString()},
                        all.getColumn(0).getInt64());
    }
    int changes = 0;
    SQLite::Statement update(db, "UPDATE Note SET text = ?, filename = ? WHERE id = ?");
    SQLite::Statement insert(db, "INSERT INTO Note (volume, page, code, filename, text) VALUES (?, ?, ?, ?, ?)");
    for (const auto& [row, replace] : rows) {
        auto it = ids.find({row.volume, row.page, row.code});
        if (it != ids.end()) {
            if (!replace) continue;
            update.bind(1, row.text);
            update.bind(2, row.filename);
            update.bind(3, static_cast<int64_t>(it->second));
            update.exec();
            // SQLite refuses new bindings on a statement that has run until it is reset.
            update.reset();
        } else {
            insert.bind(1, row.volume);
            insert.bind(2, row.page);
            insert.bind(3, row.code);
            insert.bind(4, row.filename);
            insert.bind(5, row.text);
            insert.exec();
            insert.reset();
            // Records the new row, so a second entry for the same page later in the list updates
            // it or is skipped, and does not insert a duplicate.
            ids.emplace(std::tuple{row.volume, row.page, row.code}, db.getLastInsertRowid());
        }
        ++changes;
    }
    transaction.commit();
    return changes;
}

std::vector<std::string> NoteListItems(const std::vector<NoteRow>& rows, bool allEditions) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const auto& row : rows) {
        std::u32string text = ToU32(row.text);
        // Counted and cut in code points, so a Thai character's UTF-8 bytes are never split. A
        // text of 24 is shown whole; from 25 on, the first 25 are followed by dots.
        std::string shown = text.size() >= 25 ? ToUtf8(text.substr(0, 25)) + "..." : row.text;
        char volume[16], page[16];
        std::snprintf(volume, sizeof volume, "%2d", row.volume);
        std::snprintf(page, sizeof page, "%2d", row.page);
        std::string name;
        if (allEditions) {
            // A row of an edition this build does not know lists under its code.
            try {
                name = ShortNameOf(row.code);
            } catch (const std::invalid_argument&) {
                name = row.code;
            }
        }
        std::string line = name + " เล่มที่ " + volume + " หน้าที่ " + page + " : " + shown;
        lines.push_back(ArabicToThai(line));
    }
    return lines;
}

// Works on a tree in memory, so a parse error leaves the note file as it was. When the text is
// already there, xml stays empty and the caller must not write it.
NoteAppend AppendToNoteXml(const std::optional<std::string>& existing, const std::string& what,
                           const std::string& text) {
    pugi::xml_document doc;
    if (existing)
        Parse(doc, *existing, what);
    else
        Parse(doc, XML_NOTE_TEMPLATE, "template");
    pugi::xml_node layout = Layout(doc);
    NoteAppend result;
    result.previous = PlainText(layout);
    // White space at both ends is ignored, and a match anywhere is enough: with "a\nb\n" in the
    // note, appending "b" adds nothing. A text of white space alone is always found.
    result.appended = Trim(result.previous).find(Trim(text)) == std::string::npos;
    if (result.appended) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // getline splits at the line feed only, so text with Windows line ends still carries a
            // carriage return here.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            layout.append_child("paragraph").append_child("text").text().set(line.empty() ? " " : line.c_str());
        }
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
        result.xml = out.str();
    }
    result.combined = result.previous.empty() ? text : result.previous + "\n" + text;
    return result;
}

// The file is written before the row, so a failed write leaves the table unchanged. The result
// speaks only of the file: adding a missing row to a note that already holds the text returns
// false.
bool WriteXmlNoteFile(const fs::path& notesDir, const fs::path& noteDb, int volume, int page, const std::string& code,
                      const std::string& text) {
    if (volume == 0 || page == 0 || text.empty() || !IsSafeCode(code)) return false;
    fs::create_directories(notesDir / code);
    fs::path file = NoteFilePath(notesDir, code, volume, page);
    NoteAppend change = AppendToNoteXml(ReadFileIfExists(file), file.string(), text);
    const bool append = change.appended;
    if (append) WriteFileAtomically(file, change.xml);

    NoteStore store(noteDb);
    auto row = store.Find(volume, page, code);
    const std::string& combined = change.combined;
    const std::string& previous = change.previous;
    auto db = Open(noteDb);
    // With a row and new text, the row is updated; without a row, one is inserted; with a row and
    // nothing appended, the table is left alone.
    if (row && append) {
        SQLite::Statement q(db, "UPDATE Note SET text = ?, filename = ? WHERE id = ?");
        q.bind(1, combined);
        q.bind(2, file.string());
        q.bind(3, static_cast<int64_t>(row->id));
        q.exec();
    } else if (!row) {
        SQLite::Statement q(db, "INSERT INTO Note (volume, page, code, filename, text) VALUES (?, ?, ?, ?, ?)");
        q.bind(1, volume);
        q.bind(2, page);
        q.bind(3, code);
        q.bind(4, file.string());
        // When the file already held the text, the new row takes the note's present content, so
        // the text is not stored twice.
        q.bind(5, append ? combined : previous);
        q.exec();
    }
    return append;
}

}  // namespace pv::annotations
