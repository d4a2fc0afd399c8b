// Page notes: the note files (rich-text XML, one per edition, volume and page), their plain-text
// mirror in the Note table of note.sqlite, the list lines of the notes dialog, and the append of
// plain text to a page note, which needs no window and may run on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/object_mapper.h"

namespace pv::annotations {

const db::Entity& NoteEntity();

// True for a code that can name a folder of the notes and marks folders: lower-case letters and
// digits only, so that no outside text can point a path elsewhere.
bool IsSafeCode(std::string_view code);

// NOTES/code/"%02d-%04d.xml".
std::filesystem::path NoteFilePath(const std::filesystem::path& notesDir, const std::string& code, int volume,
                                   int page);

// Edition, volume and page of a note file path (NOTES/code/"%02d-%04d.xml").
struct NotePlace {
    std::string code;
    int volume = 0, page = 0;
};
std::optional<NotePlace> ParseNoteFilePath(const std::filesystem::path& file);

// The plain text of a note file: per paragraph the text of its children, then a line break.
// Throws std::runtime_error when the XML cannot be parsed.
std::string NotePlainText(std::string_view xml);

struct NoteRow {
    long long id = 0;
    int volume = 0, page = 0;
    std::string code, filename, text;
};

// The Note table, through short connections that commit at once.
class NoteStore {
public:
    explicit NoteStore(std::filesystem::path database);
    // Rows whose text contains `filter`, of one edition or of all, by volume and page.
    std::vector<NoteRow> GetNotes(const std::optional<std::string>& code, const std::string& filter = "") const;
    std::optional<NoteRow> Find(int volume, int page, const std::string& code) const;
    // The mirror of a saved note: updated or inserted while `text` holds something, else removed.
    void SaveText(int volume, int page, const std::string& code, const std::string& filename,
                  const std::string& text) const;

    // The volume, page, code and text of every Note row of `db` (possibly a database from an
    // archive), in stored order; none without the table.
    static std::vector<NoteRow> ReadAll(SQLite::Database& db);
    // Brings the rows of `db` up to date with `rows` in one transaction: a page without a row
    // gains one; a page with one gets the new text and file name when `replace` is set. Returns
    // how many rows were written.
    struct Merge {
        NoteRow row;
        bool replace = false;
    };
    static int MergeInto(SQLite::Database& db, const std::vector<Merge>& rows);

private:
    std::filesystem::path path_;
};

// "%s เล่มที่ %2s หน้าที่ %2s : %s" per row in Thai digits (volume and page); the short edition
// name leads when all editions are listed.
std::vector<std::string> NoteListItems(const std::vector<NoteRow>& rows, bool allEditions);

// The page note with `text` appended as paragraphs (see WriteXmlNoteFile), computed without
// touching a file: `existing` is the note file's content (none: the note template), `what` names
// it in errors. Throws std::runtime_error when `existing` cannot be parsed.
struct NoteAppend {
    bool appended = false;  // false: the note holds the text already; `xml` is then empty
    std::string xml;        // the new file content
    std::string previous;   // the note's plain text before
    std::string combined;   // what the Note row holds after an append
};
NoteAppend AppendToNoteXml(const std::optional<std::string>& existing, const std::string& what,
                           const std::string& text);
// Deletes the note of a page: its file and its row. Nothing for a code that is not an edition
// code's form.
void DeleteNote(const std::filesystem::path& notesDir, const std::filesystem::path& noteDb, int volume, int page,
                const std::string& code);

// Appends the lines of `text` as paragraphs to the page's note (made from the note template when
// missing) unless the note already holds the text, and brings the Note row up to date. Returns
// true when the file was written. Nothing happens for volume or page 0, empty text or a code
// that is not an edition code's form. A note file that cannot be parsed is left as it is (the
// call throws std::runtime_error naming it), so no user text is replaced.
bool WriteXmlNoteFile(const std::filesystem::path& notesDir, const std::filesystem::path& noteDb, int volume, int page,
                      const std::string& code, const std::string& text);

}  // namespace pv::annotations
