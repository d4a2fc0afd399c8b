// A reference typed by the reader, in any of the schemes readers cite the canon by, taken apart
// (not yet looked up): SuttaCentral ids and segments, PTS volume and page, the Siam Rath edition's
// Thai form (volume/item/page), VRI and Myanmar pages and paragraphs of the CST books.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::cite {

enum class Scheme { SiamRath, Pts, SuttaCentral, Vri, Myanmar };

// Every scheme, in the order citations are listed.
inline constexpr Scheme SCHEMES[] = {Scheme::SiamRath, Scheme::Pts, Scheme::SuttaCentral, Scheme::Vri, Scheme::Myanmar};
// "siamrath", "pts", "sc", "vri", "myanmar".
const char* SchemeCode(Scheme scheme);
std::optional<Scheme> SchemeOfCode(std::string_view code);

struct Reference {
    Scheme scheme = Scheme::SiamRath;
    std::string text;  // as typed, trimmed
    // SuttaCentral: a sutta id ("mn10") or a segment id ("mn10:12.1").
    std::string id;
    // PTS: the book's printed abbreviation ("M"); VRI, Myanmar: the CST book code ("m1"); Siam
    // Rath: the Thai abbreviation as typed, or "".
    std::string book;
    int volume = 0, page = 0, item = 0;  // item: Siam Rath; 0 when not given; PTS volume 0: a book of one volume
    int paragraph = 0;                   // VRI, Myanmar: a paragraph number instead of a page
    bool operator==(const Reference&) const = default;
};

// What was typed, read as references: the readings that fit, most likely first ("Dhp 1" is
// SuttaCentral's verse 1, or the PTS page). Empty when it is none: `error` then names the part
// that was not understood.
struct ParsedReference {
    std::vector<Reference> readings;
    std::string error;
};
ParsedReference ParseReference(std::string_view typed);

// Whether what is typed reads as a reference; cheap enough for every key typed.
bool LooksLikeReference(std::string_view typed);

}  // namespace pv::cite
