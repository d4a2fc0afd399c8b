#include "citations.h"

#include <algorithm>
#include <stdexcept>

#include "core/catalogue/editions.h"
#include "core/cite/book_abbreviations.h"
#include "core/read/model.h"
#include "core/utils/thai_text.h"

namespace pv::cite {

namespace {
// Pages of another edition whose anchor the source lacks: the nearest page before it that has
// one stands for it, as far back as this.
constexpr int MISSING_ANCHOR_PAGES = 5;
// The Siam Rath citation names the edition it cites in brackets: the Pali of the pivot.
const char* const PIVOT_EDITION_IN_BRACKETS = "(บาลี)";

std::string Volumes(const std::vector<int>& volumes) {
    if (volumes.empty()) return "";
    if (volumes.size() == 1) return "volume " + std::to_string(volumes.front());
    return "volumes " + std::to_string(volumes.front()) + " to " + std::to_string(volumes.back());
}
}  // namespace

Citations::Citations(const std::filesystem::path& resourcesDir) {
    // A damaged file leaves the schemes that need it unanswered, saying why; pages still open.
    try {
        tables_ = CitationTables::Open(resourcesDir);
    } catch (const std::exception& e) {
        tablesProblem_ = e.what();
    }
}
Citations::~Citations() = default;

namespace {
Resolution Failure(ReferenceProblem problem, std::string part, std::string text) {
    return {std::nullopt, std::move(text), problem, std::move(part)};
}
}  // namespace

read::Model& Citations::Pivot() {
    if (!pivot_) pivot_ = std::make_unique<read::Model>(PivotEdition().Code());
    return *pivot_;
}

std::optional<Citations::PivotPlace> Citations::SiamRathToPivot(const Reference& r, Resolution& error) {
    const int volumes = PivotEdition().volumes;
    if (r.volume < 1 || r.volume > volumes) {
        error = Failure(ReferenceProblem::VolumeOutOfRange, std::to_string(r.volume),
                        "volume " + std::to_string(r.volume) + ": the Siam Rath edition has volumes 1 to " +
                            std::to_string(volumes));
        return std::nullopt;
    }
    if (!r.book.empty()) {
        auto named = VolumesOfThaiAbbreviation(r.book);
        if (std::find(named.begin(), named.end(), r.volume) == named.end()) {
            error = Failure(ReferenceProblem::VolumeOutOfRange, std::to_string(r.volume),
                            r.book + ": is " + Volumes(named) + ", not volume " + std::to_string(r.volume));
            return std::nullopt;
        }
    }
    auto& pivot = Pivot();
    int pages = pivot.GetTotalPages(r.volume);
    if (r.page) {
        if (r.page < 1 || r.page > pages) {
            error = Failure(ReferenceProblem::PageOutOfRange, std::to_string(r.page),
                            "page " + std::to_string(r.page) + ": volume " + std::to_string(r.volume) +
                                " has pages 1 to " + std::to_string(pages));
            return std::nullopt;
        }
        // Both named: they must agree, or the reader would be shown a page without the item.
        if (r.item > 0) {
            auto items = pivot.GetItems(r.volume, r.page);
            if (std::find(items.begin(), items.end(), r.item) == items.end()) {
                const int itemPage = pivot.ConvertItemToPage(r.volume, r.item, 1, true);
                std::string where = itemPage >= 1 && itemPage <= pages
                                        ? "it is on page " + std::to_string(itemPage)
                                        : "volume " + std::to_string(r.volume) + " has no such item";
                error = Failure(ReferenceProblem::ItemNotOnPage, std::to_string(r.page),
                                "page " + std::to_string(r.page) + ": item " + std::to_string(r.item) +
                                    " is not on it (" + where + ")");
                error.item = r.item;
                error.itemPage = itemPage >= 1 && itemPage <= pages ? itemPage : 0;
                return std::nullopt;
            }
        }
        return PivotPlace{{r.volume, r.page}, r.item};
    }
    int page = r.item > 0 ? pivot.ConvertItemToPage(r.volume, r.item, 1, true) : 0;
    if (page < 1 || page > pages) {
        error = Failure(ReferenceProblem::PageOutOfRange, std::to_string(r.item),
                        "item " + std::to_string(r.item) + ": not in volume " + std::to_string(r.volume));
        return std::nullopt;
    }
    return PivotPlace{{r.volume, page}, r.item};
}

std::optional<Citations::PivotPlace> Citations::AnchorToPivot(char edition, const std::vector<std::string>& books,
                                                              const std::string& name, int volume, int page,
                                                              Resolution& error) {
    int last = tables_->LastAnchorPage(edition, books, volume);
    if (last == 0) {
        error = Failure(ReferenceProblem::VolumeOutOfRange, name, name + ": no such volume in the books");
        return std::nullopt;
    }
    if (page < 1 || page > last) {
        error = Failure(ReferenceProblem::PageOutOfRange, std::to_string(page),
                        "page " + std::to_string(page) + ": " + name + " has pages 1 to " + std::to_string(last));
        return std::nullopt;
    }
    for (int p = page; p >= 1 && p > page - MISSING_ANCHOR_PAGES; --p)
        if (auto anchor = tables_->Anchor(edition, books, volume, p)) return PivotPlace{anchor->at, 0};
    error = Failure(ReferenceProblem::PageOutOfRange, std::to_string(page),
                    "page " + std::to_string(page) + ": " + name + " has no page anchor there in our books");
    return std::nullopt;
}

std::optional<Citations::PivotPlace> Citations::ToPivot(const Reference& r, Resolution& error) {
    if (r.scheme == Scheme::SiamRath) return SiamRathToPivot(r, error);
    if (!tables_) {
        error = Failure(ReferenceProblem::Other, r.text,
                        r.text + (tablesProblem_.empty()
                                      ? ": this data set has no citation tables (the demo set); only the Siam Rath "
                                        "form is understood"
                                      : ": the citation tables cannot be read (" + tablesProblem_ + ")"));
        return std::nullopt;
    }
    switch (r.scheme) {
    case Scheme::SuttaCentral: {
        if (r.id.find(':') != std::string::npos) {
            auto segment = tables_->Segment(r.id);
            if (!segment) {
                error = Failure(ReferenceProblem::NoSuchText, r.id, r.id + ": no such SuttaCentral segment");
                return std::nullopt;
            }
            return PivotPlace{segment->at, 0};
        }
        auto sutta = tables_->Sutta(r.id);
        if (!sutta) {
            error = Failure(ReferenceProblem::NoSuchText, r.id, r.id + ": no such SuttaCentral text");
            return std::nullopt;
        }
        return PivotPlace{sutta->at, 0};
    }
    case Scheme::Pts: {
        const PtsBook* book = FindPtsBook(r.book);
        if (!book) {
            error = Failure(ReferenceProblem::UnknownBook, r.book, r.book + ": not a PTS book");
            return std::nullopt;
        }
        std::string name = std::string(book->abbreviation) + (r.volume ? " " + Roman(r.volume) : "");
        if (tables_->LastAnchorPage('P', book->books, r.volume) == 0) {
            int volumes = 0;
            while (tables_->LastAnchorPage('P', book->books, volumes + 1) > 0) ++volumes;
            const std::string part = r.volume ? Roman(r.volume) : name;
            error = Failure(
                ReferenceProblem::VolumeOutOfRange, part,
                part + ": " + book->abbreviation +
                    (volumes ? " has volumes i to " + Roman(volumes) : std::string(" has no PTS pages in our books")));
            return std::nullopt;
        }
        return AnchorToPivot('P', book->books, name, r.volume, r.page, error);
    }
    case Scheme::Vri:
    case Scheme::Myanmar: {
        const char edition = r.scheme == Scheme::Vri ? 'V' : 'M';
        const std::string scheme = r.scheme == Scheme::Vri ? "VRI " : "Mya ";
        if (r.paragraph) {
            auto at = tables_->Paragraph(r.book, r.paragraph);
            if (!at) {
                int last = tables_->LastParagraph(r.book);
                error = Failure(
                    ReferenceProblem::PageOutOfRange, std::to_string(r.paragraph),
                    "para " + std::to_string(r.paragraph) + ": " + r.book +
                        (last ? " has paragraphs 1 to " + std::to_string(last) : std::string(" is not in the pivot")));
                return std::nullopt;
            }
            return PivotPlace{*at, 0};
        }
        return AnchorToPivot(edition, {r.book}, scheme + r.book + " " + std::to_string(r.volume), r.volume, r.page,
                             error);
    }
    case Scheme::SiamRath:
        break;
    }
    return std::nullopt;
}

Location Citations::InEdition(Scheme scheme, const PivotPlace& place, const std::string& edition) {
    Location pivotLocation{scheme, PivotEdition().Code(), place.at.volume, place.at.page, place.item};
    if (edition.empty() || edition == PivotEdition().Code()) return pivotLocation;
    auto& pivot = Pivot();
    int item = place.item;
    int sub = 1;
    if (!item) item = pivot.FirstItemBeginningOn(place.at.volume, place.at.page);
    if (!item) return pivotLocation;
    sub = pivot.GetSubItem(place.at.volume, place.at.page, item).sub;
    if (sub == 0) sub = 1;
    if (!other_ || other_->Code() != edition) other_ = std::make_unique<read::Model>(edition);
    auto there = other_->ConvertFromPivot(place.at.volume, item, sub);
    if (there.volume <= 0 || there.page <= 0 || there.page > other_->GetTotalPages(there.volume)) return pivotLocation;
    return {scheme, edition, there.volume, there.page, place.item};
}

Resolution Citations::GoTo(std::string_view typed, const std::string& edition) {
    auto parsed = ParseReference(typed);
    if (parsed.readings.empty()) {
        // The part not understood is the one the message names first.
        const auto colon = parsed.error.find(": ");
        return Failure(ReferenceProblem::UnknownForm,
                       colon == std::string::npos ? std::string(typed) : parsed.error.substr(0, colon), parsed.error);
    }
    Resolution first;
    for (const auto& reading : parsed.readings) {
        Resolution error;
        if (auto place = ToPivot(reading, error)) {
            Resolution found;
            found.location = InEdition(reading.scheme, *place, edition);
            return found;
        }
        if (first.error.empty()) first = error;
    }
    return first;
}

std::optional<Citations::PivotPlace> Citations::PivotOf(const std::string& edition, int volume, int page) {
    if (edition == PivotEdition().Code()) return PivotPlace{{volume, page}, Pivot().FirstItemBeginningOn(volume, page)};
    if (!other_ || other_->Code() != edition) other_ = std::make_unique<read::Model>(edition);
    auto items = other_->GetItems(volume, page);
    if (items.empty()) return std::nullopt;
    // The item the page begins with, where it begins in the pivot.
    auto at = other_->ConvertToPivot(volume, page, items.front());
    if (at.volume == 0) return std::nullopt;
    int pivotPage = Pivot().ConvertItemToPage(at.volume, at.item, at.sub, true);
    if (pivotPage <= 0) return std::nullopt;
    return PivotPlace{{at.volume, pivotPage}, at.item};
}

std::optional<Citation> Citations::CiteAs(Scheme scheme, const std::string& edition, int volume, int page) {
    auto place = PivotOf(edition, volume, page);
    if (!place) return std::nullopt;
    const PivotPage* at = &place->at;
    std::string book = tables_ ? tables_->BookAtPage(*at) : "";
    switch (scheme) {
    case Scheme::SiamRath: {
        std::string abbreviation = ThaiAbbreviation(at->volume, book);
        int item = place->item;
        std::string numbers = item ? ArabicToThai(at->volume) + "/" + ArabicToThai(item) + "/" + ArabicToThai(at->page)
                                   : "เล่ม " + ArabicToThai(at->volume) + " หน้า " + ArabicToThai(at->page);
        return Citation{scheme, abbreviation + " " + PIVOT_EDITION_IN_BRACKETS + " " + numbers};
    }
    case Scheme::Pts: {
        if (!tables_) return std::nullopt;
        auto anchor = tables_->AnchorAtPage('P', *at);
        if (!anchor) return std::nullopt;
        const PtsBook* pts = PtsBookOfCst(anchor->book);
        if (!pts) return std::nullopt;
        std::string text = pts->abbreviation;
        if (anchor->volume) text += " " + Roman(anchor->volume);
        text += " " + std::to_string(anchor->page);
        // "Dhp 16" is SuttaCentral's verse 16 first: the PTS page says which it is.
        auto readings = ParseReference(text).readings;
        if (readings.empty() || readings.front().scheme != Scheme::Pts) text = "PTS " + text;
        return Citation{scheme, text};
    }
    case Scheme::SuttaCentral: {
        if (!tables_) return std::nullopt;
        auto segment = tables_->SegmentAtPage(*at);
        if (!segment) return std::nullopt;
        return Citation{scheme, segment->segment};
    }
    case Scheme::Vri:
    case Scheme::Myanmar: {
        if (!tables_) return std::nullopt;
        auto anchor = tables_->AnchorAtPage(scheme == Scheme::Vri ? 'V' : 'M', *at);
        if (!anchor) return std::nullopt;
        return Citation{scheme, std::string(scheme == Scheme::Vri ? "VRI " : "Mya ") + anchor->book + " " +
                                    std::to_string(anchor->volume) + "." + std::to_string(anchor->page)};
    }
    }
    return std::nullopt;
}

std::vector<Citation> Citations::Cite(const std::string& edition, int volume, int page) {
    if (!FindEdition(edition)) throw std::invalid_argument("no edition " + edition);
    if (!other_ || other_->Code() != edition) other_ = std::make_unique<read::Model>(edition);
    int pages = other_->GetTotalPages(volume);
    if (pages <= 0)
        throw std::invalid_argument("volume " + std::to_string(volume) + ": " + edition + " has no such volume");
    if (page < 1 || page > pages)
        throw std::invalid_argument("page " + std::to_string(page) + ": volume " + std::to_string(volume) + " of " +
                                    edition + " has pages 1 to " + std::to_string(pages));
    std::vector<Citation> out;
    for (Scheme s : SCHEMES)
        if (auto c = CiteAs(s, edition, volume, page)) out.push_back(*c);
    return out;
}

}  // namespace pv::cite
