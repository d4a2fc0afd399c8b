// Note files: a page's note as rich-text XML, loaded into and saved from a rich-text editor (the
// reading window's note panel, the notes manager's preview).
#pragma once

#include <filesystem>

#include <wx/richtext/richtextctrl.h>

namespace pv::ui {

// Registers the rich-text XML handler with the rich-text buffer, once.
void RegisterNoteFileHandler();

// Empties the editor, remembers the file as its file name and loads the file when it exists.
// False when an existing file could not be loaded (the editor is then empty).
bool LoadNoteFile(wxRichTextCtrl& editor, const std::filesystem::path& file);
// Writes the editor's content to its remembered file as rich-text XML, through a temporary file
// and a rename; throws std::runtime_error when it cannot.
void SaveNoteFile(wxRichTextCtrl& editor);

}  // namespace pv::ui
