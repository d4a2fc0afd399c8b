// The page notes of a reading window's panels: saving the note editor's text, keeping edits the
// reader did not save before the editor changes page or goes, and the notes manager.
#pragma once

#include <optional>
#include <string>

#include "ui/read/read_context.h"

namespace pv::ui::read {

class NotesPresenter {
public:
    explicit NotesPresenter(ReadContext& context) : context_(context) {}

    void SaveNoteText(const std::optional<std::string>& code, int index);
    // Saves edits of the panel's note editor that the user has not saved, to the page they were
    // made on, before the editor is reloaded or goes.
    void KeepUnsavedNote(const PanelId& panel);
    void KeepUnsavedNotes();
    // The notes manager of the focused panel's edition; the chosen page opens in that panel.
    void ShowNotesManager();

private:
    ReadContext& context_;
};

}  // namespace pv::ui::read
