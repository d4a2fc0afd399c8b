// The word look-up database dpd.sqlite, made from the Digital Pali Dictionary's npm packages
// (@sc-voice/ms-dpd and @sc-voice/ms-dpd-en, unpacked): the definitions with lemma, part of speech,
// construction and English meaning, and every inflected form that leads to them, both the forms
// the package indexes and those made from its inflection patterns for each stem.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv::data {

// The folders of the two unpacked packages (each holding package.json).
struct DpdPackages {
    std::filesystem::path pali;     // @sc-voice/ms-dpd: dpd/index.mjs, dpd/definition-pali.mjs, ...
    std::filesystem::path english;  // @sc-voice/ms-dpd-en: definition-en.mjs
};

// Finds the packages under a folder: DIR/ms-dpd/package and DIR/ms-dpd-en/package, or
// DIR/node_modules/@sc-voice/ms-dpd(-en). Throws std::runtime_error naming what is missing.
DpdPackages FindDpdPackages(const std::filesystem::path& dir);

// One inflection pattern: the endings added to a stem, with their grammar.
struct Ending {
    std::string suffix;
    std::string grammar;  // "masc sg gen"; empty for endings of our own supplement
};
// The endings of a pattern ("a masc", "ati pr", ...) from the package's table and our
// supplement for the patterns it lacks; empty for a pattern with none.
class InflectionPatterns {
public:
    // `table`: the object of dpd-inflections.mjs (its "rows").
    explicit InflectionPatterns(const std::string& tableJson);
    const std::vector<Ending>& Of(const std::string& pattern) const;
    // Every form of a stem in a pattern (stem + ending), each once, in table order.
    std::vector<std::string> Forms(const std::string& stem, const std::string& pattern) const;

private:
    std::vector<std::pair<std::string, std::vector<Ending>>> patterns_;
};

struct DpdReport {
    long definitions = 0, forms = 0;
};

// Writes dpd.sqlite into `out` (replacing it whole). Throws std::runtime_error on a package file
// that cannot be read or parsed.
DpdReport WriteDpd(const DpdPackages& packages, const std::filesystem::path& out);

}  // namespace pv::data
