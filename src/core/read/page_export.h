// Pages of an edition printed or saved: the print document (HTML, turned into a PDF by an
// HTML-to-PDF converter), the saved text, the proposed file name, and the request for the scanned
// pages of the printed Pali edition.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/threads/worker_group.h"

namespace pv::read {

// A chosen range of pages as page indexes (page number minus 1); it may run backward.
struct PageRange {
    int from = 0, to = 0;
    bool separators = false;
    bool pdf = false;
};

struct ExportPage {
    int number = 0;  // the page number
    std::string text;
};

// The page numbers of a range in its order: 7, 6, 5 for a range from index 6 to index 4.
std::vector<int> PageNumbers(const PageRange& range);

// "หน้าที่ ๕" or "หน้าที่ ๗ ถึง ๕".
std::string PrintHeading(const PageRange& range);

// The print document: the head declares UTF-8 and loads `face` from `fontFile` for the body.
std::string BuildPrintDocument(const std::string& title, const std::string& subtitle, const PageRange& range,
                               const std::vector<ExportPage>& pages, const std::filesystem::path& fontFile,
                               const std::string& face);

class Model;
enum class Script;
// The print document and the saved text of a range of pages of the model's current edition
// (titles of the volume; the shipped Thai face for printing). With `shownIn`, a Pali edition's
// pages are written in that script, as the panel shows them.
std::string MakePrintDocument(Model& model, int volume, const PageRange& range,
                              std::optional<Script> shownIn = std::nullopt);
std::string MakeSavedText(Model& model, int volume, const PageRange& range,
                          std::optional<Script> shownIn = std::nullopt);

// The saved text: titles, then each page (after its separator line when wanted).
std::string BuildSavedText(const std::string& title, const std::string& subtitle, const std::vector<ExportPage>& pages,
                           bool separators);

// "thai_volumn-12_page-0003-0004" for pages 3 to 4 of volume 12 of thai.
std::string SaveFileName(const std::string& code, int volume, const PageRange& range);

// The scans request: the pattern's volume, start and end (the range in ascending order, page numbers).
std::string ScansRequestUrl(const std::string& pattern, int volume, const PageRange& range);

// The reply of the scans service: the address of the PDF when "success" is true; none when it is
// false. Throws std::runtime_error for a reply that is not such a JSON object.
std::optional<std::string> ParseScansReply(const std::string& body);

// Converts an HTML document to a PDF file with the converter installed on the system. Returns
// the converter's error text, empty on success. The document goes through a private temporary
// file; the converter runs without a shell.
std::string ConvertHtmlToPdf(const std::string& html, const std::filesystem::path& pdf);
// The error text of ConvertHtmlToPdf when the converter is not installed.
inline constexpr const char* PDF_CONVERTER_MISSING = "the HTML-to-PDF converter (weasyprint) cannot be started";

// Where reading windows print and ask for scans, off the UI thread. A conversion or a request
// cannot be cut short, so the group outlives the windows; it is joined at exit.
WorkerGroup& PageExportWorkers();

}  // namespace pv::read
