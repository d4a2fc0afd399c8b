// Notes and marks benchmark, in a temporary folder: appending text to page notes (file and row),
// saving a page note's row, listing the notes dialog's lines, writing mark files and building the
// mark manager's list of an edition.
//   pothivan_annotations_bench [PAGES]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// Reads the clock at the moment of the call, so it has to come right after the measured work; the
// steady clock keeps changes of the system time out of the figure.
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
}  // namespace

int main(int argc, char** argv) {
    // Text that is no number gives 0 from atoi and is raised to 1, so the divisions by pages below
    // never divide by zero.
    int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    fs::path work = fs::temp_directory_path() / "pothivan-annotations-bench";
    // The folder name is fixed, so what an interrupted run left is cleared first; otherwise the
    // first loop would meet existing notes.
    fs::remove_all(work);
    fs::path notesDir = work / "notes", marksDir = work / "marks", db = work / "note.sqlite";

    auto started = Clock::now();
    // Volumes change at each hundred: page 99 goes to volume 1, page 100 to volume 2, page 500 to
    // volume 6.
    for (int page = 1; page <= pages; ++page)
        pv::annotations::WriteXmlNoteFile(notesDir, db, 1 + page / 100, page, "thai",
                                          "ธมฺม note of page " + std::to_string(page));
    double append = Ms(started);
    // A second, longer text on every page: the file is parsed and the note grows.
    started = Clock::now();
    for (int page = 1; page <= pages; ++page)
        pv::annotations::WriteXmlNoteFile(notesDir, db, 1 + page / 100, page, "thai", "a second line\nand a third");
    double appendAgain = Ms(started);
    started = Clock::now();
    // Page 1 already holds this text as part of its first note.
    for (int i = 0; i < 3; ++i) pv::annotations::WriteXmlNoteFile(notesDir, db, 1, 1, "thai", "note of page");
    double untouched = Ms(started) / 3;

    pv::annotations::NoteStore store(db);
    started = Clock::now();
    // Always 100 saves in volume 1, whatever PAGES is; page 100 of volume 1 got no note above,
    // since the loops put page 100 in volume 2.
    for (int page = 1; page <= 100; ++page) store.SaveText(1, page, "thai", "f", "edited text " + std::to_string(page));
    double save = Ms(started) / 100;

    started = Clock::now();
    auto lines = pv::annotations::NoteListItems(store.GetNotes(std::nullopt, ""), true);
    double list = Ms(started);
    started = Clock::now();
    auto filtered = pv::annotations::NoteListItems(store.GetNotes(std::string("thai"), "second"), false);
    double filter = Ms(started);

    pv::annotations::MarkSteps steps;
    // Each range overlaps the next by 20 (0 to 60, then 40 to 100), and every fourth step has
    // false as its first value.
    for (int i = 0; i < 20; ++i) steps.push_back({i % 4 != 3, i * 40, i * 40 + 60, "#99CCFF"});
    started = Clock::now();
    for (int page = 1; page <= pages; ++page)
        pv::annotations::SaveMarkSteps(pv::annotations::MarkFilePath(marksDir, "thai", 1 + page / 100, page), steps);
    double markSave = Ms(started);
    // Longer than the last step's end, 19 * 40 + 60 = 820.
    std::string pageText(2000, 'a');
    started = Clock::now();
    // The callback returns a copy of the same string for every page, so no page text is read from
    // an edition's database in this figure.
    auto markLines = pv::annotations::MarkManagerLines(marksDir, "thai", [&](int, int) { return pageText; });
    double markList = Ms(started);

    std::printf("note append, new page:        %8.3f ms each (%d pages)\n", append / pages, pages);
    std::printf("note append, existing note:   %8.3f ms each\n", appendAgain / pages);
    std::printf("note append, text already in: %8.3f ms\n", untouched);
    std::printf("note row save:                %8.3f ms each\n", save);
    std::printf("notes dialog lines:           %8.3f ms for %zu notes (filtered: %.3f ms, %zu)\n", list, lines.size(),
                filter, filtered.size());
    std::printf("mark file save:               %8.3f ms each (20 steps)\n", markSave / pages);
    std::printf("mark manager list:            %8.3f ms for %d files, %zu lines\n", markList, pages, markLines.size());
    fs::remove_all(work);
    return 0;
}
