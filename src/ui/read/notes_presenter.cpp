/*
 * Saves notes in two steps: the view's SaveNote returns a file name and the note's text, and
 * NoteStore then records them for a volume, page and edition. An empty result from the view ends
 * the save before the store is touched.
 */
#include "ui/read/notes_presenter.h"

#include "core/annotations/notes.h"

namespace pv::ui::read {

void NotesPresenter::SaveNoteText(const std::optional<std::string>& code, int index) {
    context_.Guarded([&] {
        const PanelId panel{code, index};
        auto position = context_.PositionOf(panel);
        if (!position) return;
        auto saved = context_.view.SaveNote(panel);
        if (!saved) return;
        auto [file, text] = *saved;
        pv::annotations::NoteStore(context_.user.noteDb)
            .SaveText(position->first, position->second, context_.EditionOf(panel), file, text);
    });
}

void NotesPresenter::KeepUnsavedNote(const PanelId& panel) {
    if (!context_.view.NoteModified(panel)) return;
    context_.Guarded([&] {
        auto saved = context_.view.SaveNote(panel);
        if (!saved) return;
        // The page is read from the note's file name and not from the panel, whose position may
        // already be that of the next page.
        auto place = pv::annotations::ParseNoteFilePath(saved->first);
        if (!place) return;
        pv::annotations::NoteStore(context_.user.noteDb)
            .SaveText(place->volume, place->page, place->code, saved->first, saved->second);
    });
}

void NotesPresenter::KeepUnsavedNotes() {
    KeepUnsavedNote(PanelId{});
    // Compare panels that have no position yet are passed over.
    for (PanelState* panel : context_.panels.Compares())
        if (panel->position) KeepUnsavedNote(panel->id);
}

void NotesPresenter::ShowNotesManager() {
    if (context_.closeDicts) context_.closeDicts();
    auto panel = context_.Focused();
    context_.OpenChosen(context_.view.ShowNoteManager(panel, context_.EditionOf(panel)));
}

}  // namespace pv::ui::read
