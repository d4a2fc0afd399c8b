/*
 * Joins translated segments to the pivot's page layout by segment id. For each matching edition
 * row, ConvertTranslations loads that language through ReadTranslations, picks the texts with at
 * least one translated segment, groups their segments by volume and page, and then writes out the
 * pages that pivotPages lists. CountSegments works on the finished folder and relies on the
 * untranslated flag set during that grouping.
 */
#include "translation_sources.h"

#include <algorithm>
#include <set>

#include "core/catalogue/editions.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"
#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

std::map<std::string, std::string> ReadTranslations(const fs::path& bilaraDir, const std::string& language) {
    std::map<std::string, std::string> texts;
    fs::path dir = bilaraDir / "translation" / language;
    // A language without a folder gives an empty map, which ConvertTranslations takes as a reason
    // to make no edition.
    if (!fs::is_directory(dir)) return texts;
    std::vector<fs::path> files;
    // The texts' translations; the "name" folders hold the names of divisions, not segments.
    for (auto entry = fs::recursive_directory_iterator(dir); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->is_directory() && entry->path().filename() == "name") {
            // Must come before the loop's increment, which would otherwise descend into the
            // folder.
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file() && entry->path().extension() == ".json") files.push_back(entry->path());
    }
    std::sort(files.begin(), files.end());  // one order whatever the file system's
    for (const auto& file : files) {
        try {
            // emplace keeps the first text stored for an id, so when files repeat an id the one
            // earliest in the sorted order wins.
            for (auto& [id, text] : ReadBilaraObject(ReadWholeFile(file))) texts.emplace(id, TrimRight(text));
        } catch (const std::exception& e) {
            // Puts the path in front of the message, so a failure in one of many files can be
            // traced to it.
            throw std::runtime_error(file.string() + ": " + e.what());
        }
    }
    return texts;
}

std::vector<EditionFolder> ConvertTranslations(const fs::path& bilaraDir, const Corpus& corpus,
                                               const ScAlignment& alignment, const std::map<int, int>& pivotPages) {
    // The Pali of every segment, for the reader and for pothivan-cli translation.
    std::map<std::string, std::string> pali;
    fs::path root = bilaraDir / "root" / "pli" / "ms";
    // A missing root folder throws here, unlike a missing language folder in ReadTranslations.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            for (auto& [id, text] : ReadBilaraObject(ReadWholeFile(entry.path()))) pali.emplace(id, TrimRight(text));

    std::vector<EditionFolder> out;
    for (const auto& row : Editions()) {
        // The null checks on source and language come before the strings are built from them,
        // because a std::string can't be made from a null pointer.
        if (!row.source || std::string(row.source) != TRANSLATION_SOURCE || !row.language) continue;
        const std::string language = row.language;
        auto translations = ReadTranslations(bilaraDir, language);
        if (translations.empty()) continue;
        // The texts that have a translation in this language.
        std::set<std::string> translated;
        // One non-empty translation is enough to bring in the whole text. If 1 of its 10 segments
        // is translated, the other 9 are still written below, marked untranslated, provided they
        // have a volume.
        for (const auto& segment : alignment.segments)
            if (auto it = translations.find(segment.id); it != translations.end() && !it->second.empty())
                translated.insert(segment.text);
        EditionFolder edition;
        edition.code = row.Code();
        edition.translation = true;
        edition.language = language;
        const bool thai = language == "th";
        edition.script = thai ? "thai" : "roman";
        edition.thaiName = thai ? "ปาติโมกข์ แปลโดยอาจารย์ชยสาโร (SuttaCentral)" : "คำแปลภาษาอังกฤษ (SuttaCentral)";
        edition.englishName = thai ? "The Pātimokkha in Thai by Ajahn Jayasāro (SuttaCentral)"
                                   : "English translations by Bhikkhu Sujato and Bhikkhu Brahmali (SuttaCentral)";
        edition.licence = "CC0 1.0 (public domain)";
        edition.attribution =
            thai ? "Ajahn Jayasāro, via SuttaCentral"
                 : "Bhikkhu Sujato (the discourses) and Bhikkhu Brahmali (the Vinaya), via SuttaCentral";
        edition.untranslatedText = thai ? "(ส่วนนี้ไม่มีคำแปล)" : "(this segment has no translation)";
        // Keyed by volume and page. Segments are appended in the alignment's order, which is
        // therefore their order within a page.
        std::map<std::pair<int, int>, std::vector<FormatParagraph>> pages;
        for (const auto& segment : alignment.segments) {
            // Volume 0 keeps a segment off the pages, though its translation has already counted
            // towards its text being translated.
            if (!translated.count(segment.text) || segment.volume == 0) continue;
            FormatParagraph p;
            p.segment = segment.id;
            if (auto it = pali.find(segment.id); it != pali.end()) p.pali = it->second;
            // A missing id and an empty text are treated alike: the paragraph is flagged and its
            // text left unset.
            auto it = translations.find(segment.id);
            if (it == translations.end() || it->second.empty())
                p.untranslated = true;
            else
                p.text = it->second;
            // A paragraph with no pivot entry leaves targets empty, but the segment is still
            // written.
            if (auto at = corpus.pivotOfParagraph.find(segment.paragraph); at != corpus.pivotOfParagraph.end())
                p.targets.push_back({at->second.volume, at->second.sub, at->second.item});
            pages[{segment.volume, segment.page}].push_back(std::move(p));
        }
        // pivotPages decides the output, not the segments: pages without any are kept empty so
        // that numbering stays in step with the pivot, and segments filed outside these volumes
        // and page counts are not written.
        for (const auto& [number, count] : pivotPages) {
            FormatVolume volume;
            volume.number = number;
            auto name = corpus.pivotNames.find(number);
            volume.name = name == corpus.pivotNames.end() ? std::to_string(number)
                          : thai                          ? RomanToThai(name->second)
                                                          : name->second;
            char file[16];
            // Pads to at least three digits: 7 gives 007.txt and 1234 gives 1234.txt.
            std::snprintf(file, sizeof file, "%03d.txt", number);
            volume.file = file;
            for (int page = 1; page <= count; ++page) {
                FormatPage p{page, {}};
                // Moving the paragraphs out is fine because each volume and page pair is looked up
                // once per edition.
                if (auto it = pages.find({number, page}); it != pages.end()) p.paragraphs = std::move(it->second);
                volume.pages.push_back(std::move(p));
            }
            edition.volumes.push_back(std::move(volume));
        }
        out.push_back(std::move(edition));
    }
    return out;
}

// Paragraphs without a segment id enter neither count, so untranslated can't exceed segments.
TranslationCount CountSegments(const EditionFolder& edition) {
    TranslationCount count;
    for (const auto& volume : edition.volumes)
        for (const auto& page : volume.pages)
            for (const auto& p : page.paragraphs)
                if (!p.segment.empty()) {
                    ++count.segments;
                    if (p.untranslated) ++count.untranslated;
                }
    return count;
}

}  // namespace pv::data
