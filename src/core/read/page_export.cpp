#include "core/read/page_export.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/read/model.h"
#include "core/read/page_script.h"
#include "core/search/highlighter.h"
#include "core/utils/thai_text.h"

// Declared at global scope because inside the namespace it would name a different variable from
// the C library's.
extern char** environ;

namespace pv::read {

namespace fs = std::filesystem;

std::vector<int> PageNumbers(const PageRange& range) {
    std::vector<int> numbers;
    // A range may run backwards: from 4 to 2 gives pages 5, 4, 3. The end is tested after the
    // push, so both ends are included and an equal pair gives one page.
    int step = range.from <= range.to ? 1 : -1;
    for (int p = range.from;; p += step) {
        numbers.push_back(p + 1);
        if (p == range.to) break;
    }
    return numbers;
}

std::string PrintHeading(const PageRange& range) {
    if (range.from == range.to) return "หน้าที่ " + ArabicToThai(range.from + 1);
    return "หน้าที่ " + ArabicToThai(range.from + 1) + " ถึง " + ArabicToThai(range.to + 1);
}

namespace {
// Tabs as seven non-breaking spaces, line ends as line breaks.
// A word of at most this many bytes (40 Thai letters) is kept on one line; a longer run without
// spaces (Thai prose) may still break where the converter's dictionary allows.
constexpr std::size_t LONGEST_KEPT_WORD = 120;

bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A page's escaped text as HTML: tabs as seven spaces, line ends as breaks, and each word in a
// span that does not break: the converter's Thai line breaking knows no Pali and would cut a
// word inside (วิญ / ฺญาเปติ).
std::string PageHtml(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!IsBreak(c)) {
            std::size_t end = i;
            while (end < text.size() && !IsBreak(text[end])) ++end;
            const std::string word = text.substr(i, end - i);
            out += end - i > 1 && end - i <= LONGEST_KEPT_WORD ? "<span class=\"w\">" + word + "</span>" : word;
            i = end;
            continue;
        }
        if (c == '\t')
            for (int n = 0; n < 7; ++n) out += "&nbsp;";
        else if (c == ' ')
            out += c;
        else
            out += "<br>";
        ++i;
    }
    return out;
}

std::string FileUrl(const fs::path& file) {
    std::string path = fs::absolute(file).string(), url = "file://";
    // Bytes are taken as unsigned because isalnum is undefined for negative values. Each byte
    // outside the plain set is escaped by itself, so a space becomes %20 and a Thai letter in
    // UTF-8 becomes three escapes.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
            url += char(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}
}  // namespace

namespace {
// A title escaped for the document, in standard letters, a number kept on the line of the word
// before it ("เล่มที่ ๑", never "เล่มที่" / "๑").
std::string KeptTogether(const std::string& title) {
    const std::string escaped = search::EscapeHtml(ToStandardLetters(title));
    // A digit, Thai (U+0E50 to U+0E59: E0 B9 90 to E0 B9 99 in UTF-8) or Arabic, at `at`.
    auto digitAt = [&escaped](std::size_t at) {
        if (at < escaped.size() && escaped[at] >= '0' && escaped[at] <= '9') return true;
        return at + 2 < escaped.size() && escaped.compare(at, 2, "\xE0\xB9") == 0 &&
               static_cast<unsigned char>(escaped[at + 2]) >= 0x90 &&
               static_cast<unsigned char>(escaped[at + 2]) <= 0x99;
    };
    std::vector<std::string> words;
    for (std::size_t i = 0; i <= escaped.size();) {
        std::size_t end = std::min(escaped.find(' ', i), escaped.size());
        if (end > i && digitAt(i) && !words.empty())
            words.back() = "<span class=\"w\">" + words.back() + " " + escaped.substr(i, end - i) + "</span>";
        else
            words.push_back(escaped.substr(i, end - i));
        i = end + 1;
    }
    std::string kept;
    for (const auto& word : words) kept += (kept.empty() ? "" : " ") + word;
    return kept;
}
}  // namespace

std::string BuildPrintDocument(const std::string& title, const std::string& subtitle, const PageRange& range,
                               const std::vector<ExportPage>& pages, const fs::path& fontFile,
                               const std::string& face) {
    std::string head =
        "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><style>"
        "@font-face { font-family: \"" +
        face + "\"; src: url(\"" + FileUrl(fontFile) +
        "\"); } "
        "body { font-family: \"" +
        face + "\"; font-size: 26px; line-height: 1; } .w { white-space: nowrap; }</style></head>";
    // Titles are kept whole on their lines (a volume's digit never stands alone below "เล่มที่").
    std::string body = "<body><div align=\"center\" style=\"text-align: center\"><b>" + KeptTogether(title) +
                       "</b><br><b>" + KeptTogether(subtitle) + "</b><br>" + PrintHeading(range) + "</div><hr>";
    for (const auto& page : pages) {
        std::string text = PageHtml(search::EscapeHtml(ToStandardLetters(page.text)));
        if (range.separators)
            body += "<div align=\"right\" style=\"text-align: right\">หน้าที่ " + ArabicToThai(page.number) + "</div>" +
                    text + "<br><br>";
        else
            body += text + "<br>";
    }
    // The line breaks at the end of the body go, and only they: the text before them stays whole.
    while (body.ends_with("<br>")) body.resize(body.size() - 4);
    return "<html>" + head + body + "</body></html>";
}

std::string BuildSavedText(const std::string& title, const std::string& subtitle, const std::vector<ExportPage>& pages,
                           bool separators) {
    std::string text = ToStandardLetters(title) + "\n" + ToStandardLetters(subtitle) + "\n\n";
    for (const auto& page : pages) {
        if (separators) text += std::string(60, ' ') + "หน้าที่ " + ArabicToThai(page.number) + "\n\n";
        text += ToStandardLetters(page.text) + "\n\n\n";
    }
    return text;
}

namespace {
std::vector<ExportPage> PagesOf(Model& model, int volume, const PageRange& range, std::optional<Script> shownIn) {
    const std::optional<Script> stored = PaliScriptOf(model.Code());
    std::vector<ExportPage> pages;
    for (int number : PageNumbers(range)) {
        std::string text = model.GetPage(volume, number);
        if (stored && shownIn) text = InScript(text, *stored, *shownIn);
        pages.push_back({number, std::move(text)});
    }
    return pages;
}
// The volume's title and book in the script shown, as the reading window's title line shows them:
// a Roman-script edition's are Pali; a Thai-script edition's hold Thai words and stay as they are.
std::pair<std::string, std::string> TitlesOf(Model& model, int volume, std::optional<Script> shownIn) {
    auto titles = model.GetTitles(volume);
    if (PaliScriptOf(model.Code()) != Script::Roman || !shownIn || *shownIn == Script::Roman) return titles;
    return {InScript(titles.first, Script::Roman, *shownIn), InScript(titles.second, Script::Roman, *shownIn)};
}
}  // namespace

std::string MakePrintDocument(Model& model, int volume, const PageRange& range, std::optional<Script> shownIn) {
    auto [title, subtitle] = TitlesOf(model, volume, shownIn);
    return BuildPrintDocument(title, subtitle, range, PagesOf(model, volume, range, shownIn),
                              Cat().fontsDir / (std::string(SHIPPED_THAI_FACE) + ".ttf"), SHIPPED_THAI_FACE);
}

std::string MakeSavedText(Model& model, int volume, const PageRange& range, std::optional<Script> shownIn) {
    auto [title, subtitle] = TitlesOf(model, volume, shownIn);
    return BuildSavedText(title, subtitle, PagesOf(model, volume, range, shownIn), range.separators);
}

std::string SaveFileName(const std::string& code, int volume, const PageRange& range) {
    char name[128];
    // Volume 3 with range 0 to 11 and code "x" gives "x_volumn-03_page-0001-0012". There is no
    // extension, and a backward range keeps its order. snprintf cuts a longer name to fit the
    // buffer.
    std::snprintf(name, sizeof name, "%s_volumn-%02d_page-%04d-%04d", code.c_str(), volume, range.from + 1,
                  range.to + 1);
    return name;
}

std::string ScansRequestUrl(const std::string& pattern, int volume, const PageRange& range) {
    // The request names the lower page first, even for a backward range.
    int first = std::min(range.from, range.to), second = std::max(range.from, range.to);
    std::string url = pattern;
    // Each pass fills the first "%d" still left, so the pattern's places stand for volume, first
    // page and last page in that order. A pattern with fewer places leaves the remaining values
    // out.
    for (int value : {volume, first + 1, second + 1}) {
        auto at = url.find("%d");
        if (at == std::string::npos) break;
        url.replace(at, 2, std::to_string(value));
    }
    return url;
}

std::optional<std::string> ParseScansReply(const std::string& body) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so falls into the error below.
    auto reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object() || !reply.contains("success") || !reply["success"].is_boolean())
        throw std::runtime_error("the scans service's reply is not understood: " + body.substr(0, 200));
    // A well-formed refusal is an ordinary outcome, returned as no address rather than thrown.
    if (!reply["success"].get<bool>()) return std::nullopt;
    if (!reply.contains("url") || !reply["url"].is_string())
        throw std::runtime_error("the scans service's reply has no address");
    return reply["url"].get<std::string>();
}

// Returns empty text on success, otherwise a message or PDF_CONVERTER_MISSING.
std::string ConvertHtmlToPdf(const std::string& html, const fs::path& pdf) {
    // A private folder for the document and the converter's messages.
    std::string pattern = (fs::temp_directory_path() / "pothivan-print-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) return "cannot make a temporary folder";
    fs::path dir = pattern;
    // Removes the folder on every return below; the error_code form keeps a failed removal from
    // throwing out of the destructor.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    fs::path input = dir / "print.html", errors = dir / "errors.txt";
    {
        // The inner scope closes the stream, flushing the document to disk before the converter
        // opens it.
        std::ofstream out(input, std::ios::binary);
        out << html;
        if (!out) return "cannot write the print document";
    }
    std::string in = input.string(), out = pdf.string(), log = errors.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Error output goes to a file, so the converter cannot stall on a full pipe while this process
    // waits for it.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* program = "weasyprint";
    // The arguments go straight to the program without a shell, so spaces in paths need no
    // quoting. The list must end with a null pointer.
    std::vector<char*> args = {const_cast<char*>(program),
                               const_cast<char*>("--encoding"),
                               const_cast<char*>("utf-8"),
                               in.data(),
                               out.data(),
                               nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and returns an error number directly instead of setting errno.
    int spawned = posix_spawnp(&pid, program, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return PDF_CONVERTER_MISSING;
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child has been collected.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    std::ifstream messages(errors);
    std::stringstream text;
    text << messages.rdbuf();
    // Success needs both a normal exit with status 0 and an existing output file; otherwise the
    // converter's own messages become the reason.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(pdf)) return {};
    std::string reason = text.str();
    return reason.empty() ? "the HTML-to-PDF converter failed" : reason;
}

WorkerGroup& PageExportWorkers() {
    static WorkerGroup group;
    return group;
}

}  // namespace pv::read
