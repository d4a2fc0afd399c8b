/*
 * Prints a range of pages from the focused panel, or saves it as text or as scans. Each path asks
 * for the range first and stops if the reader cancels. Printing and fetching the scans' address
 * run as jobs, whose second function receives the result and updates the window; printing_ and
 * askingScans_ allow one job of each kind at a time. saveDirectory_ carries the folder of the last
 * successful save over to the next dialog.
 */
#include "ui/read/page_export_presenter.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "core/catalogue/catalogue.h"
#include "core/errors/uncaught.h"
#include "core/updates/http.h"
#include "core/utils/file_io.h"
#include "ui/read/read_texts.h"

namespace pv::ui::read {

namespace {}  // namespace

PageExportPresenter::PageExportPresenter(ReadContext& context) : context_(context) {
    // HOME may be unset, and a null pointer must not be assigned to a string.
    if (const char* home = std::getenv("HOME")) saveDirectory_ = home;
}

void PageExportPresenter::ShowPrintDialog() {
    if (printing_) return;  // a second print waits until this one has ended
    context_.Guarded([&] {
        auto panel = context_.Focused();
        auto position = context_.PositionOf(panel);
        if (!position) return;
        auto [volume, page] = *position;
        pv::read::Model& model = context_.ModelOf(panel);
        auto [title, subtitle] = model.GetTitles(volume);
        // The dialog's range starts from 0: page 5 becomes 4, and page 0 stays 0.
        int start = page > 0 ? page - 1 : 0;
        auto range = context_.view.ChoosePageRange(CHOOSE_PAGES_TO_PRINT, title, subtitle, model.GetTotalPages(volume),
                                                   {start, start, false, false}, false);
        if (!range) return;
        // The document is built before the job starts, so the job works on a finished string and a
        // path and never touches the model.
        std::string html = pv::read::MakePrintDocument(model, volume, *range, context_.ShownScript(panel));
        // Every print uses this one file name, so printing_ also keeps two conversions from
        // writing to it at once.
        auto pdf = context_.user.root / "printing.pdf";
        // The converter takes seconds: the window stays responsive and waits for it.
        printing_ = true;
        context_.view.SetBusy(true);
        // The HTML is moved into the job because nothing else needs it; the path is copied because
        // the result handler uses it too.
        jobs_.Start([html = std::move(html), pdf](JobContext&) { return pv::read::ConvertHtmlToPdf(html, pdf); },
                    [this, panel, pdf](JobResult<std::string> result) {
                        // The flag and the busy state are reset before the result is looked at, so
                        // a failed print does not block the next one.
                        printing_ = false;
                        context_.view.SetBusy(false);
                        // A converter that ran and complained and a job that failed both end up in
                        // this one string; empty means success.
                        std::string error = result.Ok() ? result.Value() : result.Failure().message;
                        if (!error.empty()) {
                            // The converter's complaint goes to the console and the error log; the
                            // reader is told in Thai that nothing was printed.
                            std::cerr << "printing: " << error << std::endl;
                            ReportUncaught("printing: " + error);
                            context_.view.ShowWarning(
                                error == pv::read::PDF_CONVERTER_MISSING ? PDF_CONVERTER_MISSING_TEXT : PDF_FAILED_TEXT,
                                PRINT_CAPTION);
                            return;
                        }
                        // A false return means that the file was made but could not be opened, so
                        // the reader is offered a copy.
                        if (!context_.view.OpenDocument(pdf.string())) OfferPrintFile(panel, pdf.string());
                    });
    });
}

void PageExportPresenter::OfferPrintFile(const PanelId& panel, const std::string& pdf) {
    // No PDF viewer: the file is there all the same; the reader learns where and may keep a copy
    // elsewhere (the next print replaces this one).
    std::string message = std::string(NO_PDF_VIEWER) + pdf + SAVE_COPY_QUESTION;
    if (!context_.view.AskYesNo(panel, message, PRINT_CAPTION)) return;
    auto target = context_.view.ChooseSaveFile(CHOOSE_FILE, saveDirectory_,
                                               std::filesystem::path(pdf).filename().string(), "PDF (*.pdf)|*.pdf");
    // Choosing the printed file itself as the target would copy it onto itself, so there is
    // nothing to do.
    if (!target || *target == pdf) return;
    std::error_code ec;
    // With an error code a failed copy becomes a warning. An exception would surface in the job's
    // result handler, which runs after the Guarded call has ended.
    std::filesystem::copy_file(pdf, *target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        context_.view.ShowWarning(CANNOT_SAVE_FILE + *target + "\n" + ec.message(), PRINT_CAPTION);
        return;
    }
    // This is reached only after a successful copy: saving to /tmp/out/a.pdf makes /tmp/out the
    // next starting folder.
    saveDirectory_ = std::filesystem::path(*target).parent_path().string();
}

void PageExportPresenter::ShowSaveDialog() {
    context_.Guarded([&] {
        auto panel = context_.Focused();
        auto position = context_.PositionOf(panel);
        if (!position) return;
        auto [volume, page] = *position;
        std::string code = context_.EditionOf(panel);
        pv::read::Model& model = context_.ModelOf(panel);
        auto [title, subtitle] = model.GetTitles(volume);
        int start = page > 0 ? page - 1 : 0;
        // The last argument is HasPdf here and false for printing; range->pdf then decides between
        // the two ways of saving.
        auto range = context_.view.ChoosePageRange(CHOOSE_PAGES_TO_SAVE, title, subtitle, model.GetTotalPages(volume),
                                                   {start, start, false, false}, model.HasPdf());
        if (!range) return;
        if (range->pdf)
            SavePagesToPDF(volume, *range);
        else
            SavePagesToText(model, code, volume, *range, context_.ShownScript(panel));
    });
}

void PageExportPresenter::SavePagesToText(pv::read::Model& model, const std::string& edition, int volume,
                                          const pv::read::PageRange& range, std::optional<pv::read::Script> shownIn) {
    std::string text = pv::read::MakeSavedText(model, volume, range, shownIn);
    auto file = context_.view.ChooseSaveFile(
        CHOOSE_FILE, saveDirectory_, pv::read::SaveFileName(edition, volume, range), "Plain Text (*.txt)|*.txt");
    if (!file) return;
    // The folder is remembered after the write, so a write that throws leaves the old one in
    // place.
    WriteFileAtomically(*file, text);
    saveDirectory_ = std::filesystem::path(*file).parent_path().string();
}

void PageExportPresenter::SavePagesToPDF(int volume, const pv::read::PageRange& range) {
    // The window waits for the reply, at most for the time-out, without blocking; a second
    // request waits until this one has been answered.
    if (askingScans_) return;
    askingScans_ = true;
    context_.view.SetBusy(true);
    // The address is built here and moved into the job, which then needs neither the catalogue nor
    // the range.
    std::string url = pv::read::ScansRequestUrl(Cat().paliPdfUrlPattern, volume, range);
    // The request and the reading of its reply both run in the job, with a limit of 15 seconds,
    // and a failure in either arrives below as a result that is not Ok.
    jobs_.Start([url = std::move(url)](
                    JobContext&) { return pv::read::ParseScansReply(updates::HttpGet(url, std::chrono::seconds(15))); },
                [this](JobResult<std::optional<std::string>> result) {
                    askingScans_ = false;
                    context_.view.SetBusy(false);
                    if (!result.Ok()) {
                        // No network, no reply, an error reply or one that is not
                        // understood: logged, not shown.
                        ReportUncaught(DescribeException(result.Failure().error));
                        return;
                    }
                    const auto& address = result.Value();
                    // The reply was understood but holds no address: this is an answer about the
                    // pages and not a failure, so the reader is told.
                    if (!address) {
                        context_.view.ShowWarning(DATA_INCOMPLETE, NO_ORIGINAL_PDF);
                        return;
                    }
                    // The address comes from the service's reply, so it goes to the browser only
                    // if IsWebAddress accepts it; anything else is just logged.
                    if (updates::IsWebAddress(*address))
                        context_.view.OpenBrowser(*address);
                    else
                        ReportUncaught("the scans service gave an address that is not a web address: " + *address);
                });
}

}  // namespace pv::ui::read
