/*
 * Moves a note between its file and a rich-text editor, with the editor's file name as the link:
 * LoadNoteFile sets it and SaveNoteFile writes there, so loading has to come first.
 */
#include "ui/widgets/note_files.h"

#include <stdexcept>
#include <string>

#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>

#include "core/utils/file_io.h"
#include "ui/texts.h"

namespace pv::ui {

void RegisterNoteFileHandler() {
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML)) wxRichTextBuffer::AddHandler(new wxRichTextXMLHandler);
}

bool LoadNoteFile(wxRichTextCtrl& editor, const std::filesystem::path& file) {
    RegisterNoteFileHandler();
    editor.SelectAll();
    editor.DeleteSelection();
    editor.EndAllStyles();
    editor.Clear();
    bool loaded = true;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        loaded = editor.LoadFile(U(file.string()), wxRICHTEXT_TYPE_XML);
        if (!loaded) editor.Clear();
    }
    // Set also when the file is missing or unreadable: a later save goes to this path.
    editor.SetFilename(U(file.string()));
    editor.DiscardEdits();
    return loaded;
}

void SaveNoteFile(wxRichTextCtrl& editor) {
    RegisterNoteFileHandler();
    // Serialised in memory first, so a failure here leaves the file on disk untouched.
    wxMemoryOutputStream out;
    if (!editor.GetBuffer().SaveFile(out, wxRICHTEXT_TYPE_XML))
        throw std::runtime_error("cannot write the note as rich text");
    std::string bytes(std::size_t(out.GetSize()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    WriteFileAtomically(std::filesystem::path(S(editor.GetFilename())), bytes);
    // Not reached when the write throws: the edits then still count as unsaved.
    editor.DiscardEdits();
}

}  // namespace pv::ui
