// What the data set holds of each edition the search window offers: its volumes with pages, its
// script and language, and whether its text stands in for a translation the sources lack. The
// start page and `pothivan-cli editions` list it.
#pragma once

#include <string>
#include <vector>

namespace pv::search {

struct EditionHoldings {
    std::string code, name;
    int volumes = 0;           // volumes with at least one page in this data set's database
    bool romanScript = false;  // Pali in Roman letters (else Thai script)
    bool paliText = false;     // Pali (else a Thai translation)
    bool standIn = false;      // Thai-script Pali in place of the edition's Thai translation
    bool english = false;      // an English translation (Latin letters)
};

// The offered editions, in the order offered, whose database is in the data folder; an edition
// whose database is missing or cannot be read is left out.
std::vector<EditionHoldings> HoldingsOfDataSet();

}  // namespace pv::search
