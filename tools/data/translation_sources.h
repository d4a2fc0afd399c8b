// SuttaCentral's translations (the corpus' sc-bilara folder) converted into edition folders whose
// pages follow the pivot's: the segments that begin on a pivot page, in their texts' order, make
// the translation's page of the same volume and number; a segment of a translated text that has no
// translation says so.
#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "corpus.h"
#include "edition_format.h"
#include "sc_alignment.h"

namespace pv::data {

inline constexpr const char* TRANSLATION_SOURCE = "sc-bilara";

// The translations of `language` (translation/LANGUAGE/TRANSLATOR/...json): segment id -> text.
std::map<std::string, std::string> ReadTranslations(const std::filesystem::path& bilaraDir,
                                                    const std::string& language);

// One edition folder per row of the edition table that SuttaCentral's translations make, for the
// pivot volumes and their page counts in `pivotPages` (volume -> pages).
std::vector<EditionFolder> ConvertTranslations(const std::filesystem::path& bilaraDir, const Corpus& corpus,
                                               const ScAlignment& alignment, const std::map<int, int>& pivotPages);

// The segments a translation folder holds, and those of them without a translation.
struct TranslationCount {
    long segments = 0, untranslated = 0;
};
TranslationCount CountSegments(const EditionFolder& edition);

}  // namespace pv::data
