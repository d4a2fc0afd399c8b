// How each scheme names the books: the PTS abbreviations (with the CST books that carry their
// page anchors), the Thai abbreviations of the Siam Rath volumes as Thai universities cite them,
// the CST book codes, and SuttaCentral's collection ids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv::cite {

struct PtsBook {
    const char* abbreviation;                 // as it is printed: "M", "Vin", "Dhp"
    std::vector<const char*> otherSpellings;  // also understood: "MN", "Majjhima"
    std::vector<std::string> books;           // CST book codes with its P anchors
    bool volumes = true;                      // cited with a volume number (false: page alone)
};

// The PTS books, in the order of the canon.
const std::vector<PtsBook>& PtsBooks();
// The PTS book of an abbreviation as typed (case kept where it tells two apart: "Sn" the
// Suttanipāta, "SN" the Saṃyutta); nullptr when there is none.
const PtsBook* FindPtsBook(std::string_view typed);
// The PTS book whose anchors a CST book carries; nullptr when none.
const PtsBook* PtsBookOfCst(std::string_view book);

// The Thai abbreviation of the book at a Siam Rath volume ("ม.มู." for 12), the CST book at the
// top of the page choosing among the books of a volume that holds several; "" outside 1 to 45.
std::string ThaiAbbreviation(int volume, std::string_view cstBook);
// The volumes a Thai abbreviation names (empty when it is none). Dots, blanks and the phinthu are
// not needed: "ม.มู.", "มมู" and "องฺ.จตุกฺก." / "อง.จตุกก." are understood.
std::vector<int> VolumesOfThaiAbbreviation(std::string_view typed);

// Whether `code` is a CST book code ("m1", "k21", "y14").
bool IsCstBook(std::string_view code);
// Whether `prefix` is the letters of a SuttaCentral text id ("mn", "dhp", "pli-tv-bu-vb-pj").
bool IsSuttaCentralCollection(std::string_view prefix);

// Lower-case Roman numeral of 1 to 10 ("iv"), and back (0 when not one).
std::string Roman(int n);
int FromRoman(std::string_view typed);

}  // namespace pv::cite
