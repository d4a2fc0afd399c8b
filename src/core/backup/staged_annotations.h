// The note and mark changes of one import, kept in memory page by page and written into the
// import's stage once at the end: each page's file is read once and written once however many
// entries of the backup touch it, and the Note rows of the changed pages go into the staged
// note.sqlite in one transaction.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pv::backup {

class ImportStage;

// The largest mark file that an import reads; a page's marks are far smaller.
inline constexpr std::size_t MAX_MARK_FILE_BYTES = 4u << 20;
// A page note is a few pages of text at most; an archive's note file or note row larger than this
// is no note of ours (and merging it would hold it in memory several times).
inline constexpr std::size_t MAX_NOTE_FILE_BYTES = 16u << 20;

class StagedAnnotations {
public:
    // `problem` gets the entries that are skipped (a local file that cannot be parsed stays).
    StagedAnnotations(ImportStage& stage, std::function<void(const std::string&)> problem);

    // Appends text to the page note (see annotations::WriteXmlNoteFile); true when the note gained it.
    // Characters that a note file cannot hold (NUL and other control characters) are dropped
    // first, so the file and its Note row hold the same text.
    bool AppendNote(int volume, int page, const std::string& code, const std::string& text);
    // The Note row of a page whose note file holds the text already (a restored note): added
    // when the page has no row.
    void MirrorNote(int volume, int page, const std::string& code);
    // Adds the mark step unless a step of the page covers exactly start to end (see AppendPCMark).
    bool AppendMark(int volume, int page, const std::string& code, const nlohmann::json& step);
    // Adds the steps of an archive's mark file that the local file lacks; returns how many.
    int MergeMarkFile(const std::filesystem::path& relative, const std::string& archived);

    // Writes the changed files and Note rows into the stage.
    void Flush();

private:
    struct NotePage {
        std::string xml;
        bool changed = false;
        bool touched = false;  // its Note row is to be brought up to date
        std::string plain;     // the note's plain text
    };
    struct MarkPage {
        nlohmann::json steps = nlohmann::json::array();
        std::set<std::string> dumps;                 // every step, as text
        std::set<std::pair<double, double>> ranges;  // start and end of every step
        bool changed = false;
    };
    NotePage* LoadNote(int volume, int page, const std::string& code);
    MarkPage* LoadMark(const std::filesystem::path& relative);

    ImportStage& stage_;
    std::function<void(const std::string&)> problem_;
    std::map<std::filesystem::path, NotePage> notes_;
    std::set<std::filesystem::path> brokenNotes_;
    std::map<std::filesystem::path, MarkPage> marks_;
};

// The text without characters that an XML note file cannot hold (C0 controls other than tab,
// line feed and carriage return); invalid UTF-8 is left for the caller to refuse.
std::string NoteSafeText(const std::string& text);

}  // namespace pv::backup
