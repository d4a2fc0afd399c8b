// Printing and saving a range of pages of a reading window's last-focused panel: the range
// dialog, the print conversion to PDF and the scans request off the UI thread, the text file.
#pragma once

#include <string>

#include "core/read/page_export.h"
#include "core/threads/window_jobs.h"
#include "ui/read/read_context.h"

namespace pv::ui::read {

class PageExportPresenter {
public:
    explicit PageExportPresenter(ReadContext& context);

    void ShowPrintDialog();
    void ShowSaveDialog();
    const std::string& SaveDirectory() const { return saveDirectory_; }
    // Whether a print conversion or a scans request still runs off the UI thread.
    bool Working() const { return jobs_.Running() > 0; }

private:
    void SavePagesToText(pv::read::Model& model, const std::string& edition, int volume,
                         const pv::read::PageRange& range, std::optional<pv::read::Script> shownIn);
    void SavePagesToPDF(int volume, const pv::read::PageRange& range);
    // The print file could not be opened: where it is, and a copy elsewhere if wanted.
    void OfferPrintFile(const PanelId& panel, const std::string& pdf);

    ReadContext& context_;
    std::string saveDirectory_;
    // The print conversion and the scans request, off the UI thread; their outcome comes back
    // only while this window lives. While one runs, a second of its kind is not started.
    bool printing_ = false;
    bool askingScans_ = false;
    WindowJobs jobs_{pv::read::PageExportWorkers()};
};

}  // namespace pv::ui::read
