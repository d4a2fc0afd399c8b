// Writes the citation tables (citations.sqlite) of a full data set, and reports them in the data
// check.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"
#include "page_anchors.h"
#include "sc_alignment.h"

namespace pv::data {

// Places the page anchors and paragraphs of the corpus, aligns SuttaCentral's texts
// (corpusDir/sc-bilara, when there is one) and writes the tables into `out`. Returns the
// alignment (empty without the folder), which the translations are placed by as well: aligning
// is the slowest step of the build and gives the same result every time.
ScAlignment WriteCitations(const Corpus& corpus, const std::filesystem::path& corpusDir,
                           const std::filesystem::path& out);

// Writes the tables of an alignment and of the anchors into `out` (citations.sqlite).
void WriteCitationTables(const ScAlignment& alignment, const AnchorTables& anchors, const std::filesystem::path& out);

// The check's lines about the citation tables of data folder `dir`: the figures per collection
// ("sc mn: 97.5 % of 123 words matched, 1446 of 1462 paragraphs reached") in `figures`, faults
// in `problems`. A folder without the tables (the demo set) has neither.
void CheckCitations(const std::filesystem::path& dir, std::vector<std::string>& figures,
                    std::vector<std::string>& problems);

// One figures line, as the build and the check print it.
std::string FiguresLine(const ScCollectionFigures& f);

}  // namespace pv::data
