/*
 * Writes the links of a result page and reads them back. The Make functions join their values with
 * "_" after a command and a colon; ParseResultLink recognises a link by its command and exact
 * number of fields, so a change of fields must be made on both sides. Values are not escaped: a
 * "_" inside a code would add a field, and the link would be refused.
 */
#include "core/search/result_links.h"

#include <vector>

#include "core/utils/thai_text.h"

namespace pv::search {

namespace {
// Empty fields are kept, so an empty code still leaves the count of fields right.
std::vector<std::string> SplitFields(const std::string& body) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        auto at = body.find('_', start);
        fields.push_back(body.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return fields;
}

// Text without a leading number, or with one too large for an int, gives 0, so a bad number does
// not reject the link.
int Number(const std::string& text) {
    try {
        return std::stoi(ThaiToArabic(text));
    } catch (const std::exception&) {
        return 0;
    }
}
}  // namespace

std::string MakePaginationLink(int page, int perPage, std::size_t total) {
    return "n:" + std::to_string(page) + "_" + std::to_string(perPage) + "_" + std::to_string(total);
}

std::string MakeReadLink(const std::string& volume, const std::string& page, const std::string& code, int current,
                         int perPage, std::size_t total, int number) {
    return "p:" + volume + "_" + page + "_" + code + "_" + std::to_string(current) + "_" + std::to_string(perPage) +
           "_" + std::to_string(total) + "_" + std::to_string(number);
}

std::string MakeNoteLink(int number, const std::string& volume, const std::string& page, const std::string& code) {
    return "note:" + std::to_string(number) + "_" + volume + "_" + page + "_" + code;
}

std::string MakeFormsLink(bool all) { return all ? "forms:all" : "forms:few"; }

std::optional<ResultLink> ParseResultLink(const std::string& link) {
    auto colon = link.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string command = link.substr(0, colon);
    auto fields = SplitFields(link.substr(colon + 1));
    ResultLink out;
    // The per-page and total fields must be present but are not carried into the result.
    if (command == "n" && fields.size() == 3) {
        out.kind = ResultLink::Kind::Pagination;
        out.page = Number(fields[0]);
    } else if (command == "p" && fields.size() == 7) {
        out.kind = ResultLink::Kind::Read;
        out.volume = Number(fields[0]);
        out.page = Number(fields[1]);
        out.code = fields[2];
        // "p:3_12_x_1_10_57_4" gives volume 3, page 12, code "x" and number 4; the fields between
        // code and number only count towards the seven.
        out.number = Number(fields[6]);
    } else if (command == "note" && fields.size() == 4) {
        out.kind = ResultLink::Kind::Note;
        // Here the number comes first, while a "p" link has it last.
        out.number = Number(fields[0]);
        out.volume = Number(fields[1]);
        out.page = Number(fields[2]);
        out.code = fields[3];
    } else if (command == "forms" && fields.size() == 1 && (fields[0] == "all" || fields[0] == "few")) {
        out.kind = ResultLink::Kind::Forms;
        out.allForms = fields[0] == "all";
    } else {
        return std::nullopt;
    }
    return out;
}

}  // namespace pv::search
