// The links of result pages, built and parsed in one place:
//   "n:<page>_<per page>_<total>"                                  another result page
//   "p:<volume>_<page>_<code>_<current>_<per page>_<total>_<n>"    open result n
//   "note:<n>_<volume>_<page>_<code>"                              the note of result n
//   "forms:all", "forms:few"                                        the word report whole or short
// Volume and page keep the text of the result record (Thai or Arabic digits).
#pragma once

#include <optional>
#include <string>

namespace pv::search {

struct ResultLink {
    enum class Kind { Pagination, Read, Note, Forms };
    Kind kind = Kind::Pagination;
    std::string code;
    int volume = 0, page = 0;  // Read, Note: the result's position; Pagination: the page to show
    int number = 0;            // Read, Note: the result's number on the result list
    bool allForms = false;     // Forms: every form of the word report, else its first ones
    bool operator==(const ResultLink&) const = default;
};

std::string MakePaginationLink(int page, int perPage, std::size_t total);
std::string MakeReadLink(const std::string& volume, const std::string& page, const std::string& code, int current,
                         int perPage, std::size_t total, int number);
std::string MakeNoteLink(int number, const std::string& volume, const std::string& page, const std::string& code);
std::string MakeFormsLink(bool all);

// The link's meaning; nullopt for a link that is none of these (or has the wrong fields).
std::optional<ResultLink> ParseResultLink(const std::string& link);

}  // namespace pv::search
