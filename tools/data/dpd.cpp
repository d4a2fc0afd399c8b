/*
 * Turns the two DPD packages into one SQLite dictionary of definitions, word forms, lemmas and
 * facts about the data. The JavaScript modules are read as JSON, and the package's inflection
 * table is completed with patterns kept here, so that forms can be generated from a stem and a
 * pattern name. Definitions are written first because they hand out the ids that the forms refer
 * to; forms attested in the package's index follow, then the generated ones. The work goes into a
 * temporary file that takes the final name only at the end.
 */
#include "dpd.h"

#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "core/dict/word_lookup.h"
#include "core/utils/file_io.h"

namespace pv::data {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The JSON object of a JavaScript module whose body is one object ("export const X=" {...}).
json ModuleObject(const fs::path& file) {
    // Cuts from the first opening brace to the last closing one, so "export const X={"a":"b"};"
    // leaves {"a":"b"}. What lies between must be strict JSON, and a brace in the text before the
    // object would spoil the cut and make the parse fail.
    std::string text = ReadWholeFile(file);
    auto open = text.find('{'), close = text.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        throw std::runtime_error(file.string() + ": no object in the module");
    // The parser's message does not know the file, and several modules are read, so the path is
    // put in front of it.
    try {
        return json::parse(text.begin() + std::ptrdiff_t(open), text.begin() + std::ptrdiff_t(close) + 1);
    } catch (const json::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// Empty parts are kept, because callers read fields by position: "a||c" gives "a", "" and "c". An
// empty text gives one empty part, so the result always has a first element.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The search goes on behind the inserted text, so a replacement that contains the searched string
// does not run for ever. The searched string must not be empty, as it would be found again at each
// step without end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Patterns the package's table does not give, written as a prefix after the stem followed by the
// endings of other patterns, and endings of their own. Pali grammar, kept short: the forms a
// reader meets most, so that a word of the Vinaya or the Abhidhamma leads to its stem.
struct Supplement {
    // Name as the definitions give it; an entry counts only if the package's table has no pattern
    // of that name.
    const char* pattern;
    // Put between the stem and the ending: with "mān" an ending "o" of a base becomes "māno".
    const char* prefix;
    // Patterns whose endings are taken over. They are looked up when this entry's turn comes, so a
    // base that is itself a supplement must stand earlier in the list, as "i masc" does before "i
    // adj". A base not found adds nothing.
    std::vector<const char*> bases;
    // Separated by spaces; empty if the bases give all there is.
    const char* endings;
};
const char* const ANT =
    "anto antaṁ anta antena antassa antasmiṁ antamhi ante antā antehi antānaṁ antesu antī antiyā "
    "antiyo antāni";
const std::vector<Supplement>& Supplements() {
    // Derived from the one list, so "antassa" gives "entassa" and "ontassa". The strings are
    // static and stand before the table because the table keeps pointers into them.
    static const std::string ENTA = Replace(ANT, "ant", "ent"), ONTA = Replace(ANT, "ant", "ont");
    // Endings are spelled with ṁ only; the spelling with ṃ is added when the forms are stored.
    static const std::vector<Supplement> ALL = {
        {"a adj", "", {"a masc", "a nt", "ā fem"}, ""},
        {"a pp", "", {"a masc", "a nt", "ā fem"}, ""},
        {"a ptp", "", {"a masc", "a nt", "ā fem"}, ""},
        {"a ordin", "", {"a masc", "a nt", "ā fem"}, ""},
        {"a pron", "", {"a masc", "a nt", "ā fem"}, "e esaṁ esānaṁ assā assaṁ āsaṁ"},
        {"aka adj", "ak", {"a masc", "a nt", "ā fem"}, "ikā ikaṁ ikāya ikāyo"},
        {"aī adj", "", {"a masc", "a nt", "ī fem"}, ""},
        {"māna prp", "mān", {"a masc", "a nt", "ā fem"}, ""},
        {"āna prp", "ān", {"a masc", "a nt", "ā fem"}, ""},
        {"a masc pl", "", {"a masc"}, ""},
        {"a nt pl", "", {"a nt"}, ""},
        {"anta prp",
         "",
         {},
         "anto antaṁ anta antena antassa antasmiṁ antamhi ante antā antehi antānaṁ antesu antī "
         "antiyā antiyo antāni aṁ ato atā ataṁ ati"},
        {"enta prp", "", {}, ENTA.c_str()},
        {"onta prp", "", {}, ONTA.c_str()},
        {"ant adj",
         "",
         {},
         "ā anto antaṁ aṁ antā atā antena ato antassa ati ante antasmiṁ antamhi antehi antānaṁ "
         "ataṁ antesu antī antiyā antiyo antāni anta"},
        {"ant masc",
         "",
         {},
         "ā anto antaṁ aṁ antā atā antena ato antassa ati ante antasmiṁ antamhi antehi antānaṁ "
         "ataṁ antesu"},
        {"i masc", "", {}, "i iṁ inā ismā imhā ito issa ino ismiṁ imhi ayo ī īhi ībhi īnaṁ inaṁ īsu isu e"},
        {"i fem", "", {}, "i iṁ iyā iyaṁ iyo ī īhi ībhi īnaṁ īsu ito yā yaṁ"},
        {"i adj", "", {"i masc", "i nt"}, ""},
        {"ī masc", "", {}, "ī iṁ inaṁ inā ino issa ismiṁ imhi ini īhi ībhi īnaṁ īsu i ismā imhā ito"},
        {"ī adj", "", {"ī masc"}, "inī iniṁ iniyā iniyo iniyaṁ inīnaṁ inīhi inīsu"},
        {"u masc", "", {}, "u uṁ unā usmā umhā uto ussa uno usmiṁ umhi avo ave ū ūhi ūbhi ūnaṁ unaṁ ūsu usu"},
        {"u nt", "", {}, "u uṁ unā uno ussa usmiṁ umhi ūni ū ūhi ūnaṁ ūsu"},
        {"u fem", "", {}, "u uṁ uyā uyaṁ uyo ū ūhi ūbhi ūnaṁ ūsu"},
        {"u adj", "", {"u masc", "u nt"}, ""},
        {"ū masc", "", {}, "ū uṁ unā uno ussa usmiṁ umhi uyo ūhi ūnaṁ ūsu"},
        {"ū adj", "", {"ū masc"}, ""},
        {"ū fem", "", {}, "ū uṁ uyā uyaṁ uyo ūhi ūnaṁ ūsu"},
        {"ar masc", "", {}, "ā āraṁ araṁ ārā arā unā uno u ussa ari āro āre ārehi ūhi ārānaṁ ānaṁ ūnaṁ āresu ūsu a"},
        {"as masc", "", {}, "o aṁ asā ena aso assa asi e ā ehi ānaṁ esu asaṁ"},
        {"ati pr",
         "",
         {},
         "ati anti asi atha āmi āma ate ante ase e āmhe atu antu āhi a eyya eyyuṁ eyyāsi "
         "eyyātha eyyāmi eyyāma eyyaṁ etha issati issanti issasi issatha issāmi issāma issaṁ i "
         "iṁsu uṁ iṁ imha ittha itvā itvāna ituṁ iya"},
        {"eti pr",
         "",
         {},
         "eti enti esi etha emi ema etu entu ehi eyya eyyuṁ eyyāsi eyyāmi eyyāma essati "
         "essanti essāmi essāma esuṁ esiṁ etvā etvāna etuṁ ayati ayanti ayasi ayāmi ayāma ayatu "
         "ayantu ayeyya ayissati ayi ayiṁsu ayitvā ayituṁ"},
        {"oti pr", "", {}, "oti onti osi otha omi oma otu ontu ohi eyya eyyuṁ"},
        {"āti pr",
         "",
         {},
         "āti anti āsi ātha āmi āma ātu antu āhi eyya eyyuṁ eyyāsi eyyāmi issati issanti "
         "issāmi i iṁsu itvā ituṁ"},
        {"ati fut", "", {}, "ati anti asi atha āmi āma aṁ"},
        {"ssati fut", "", {}, "ssati ssanti ssasi ssatha ssāmi ssāma ssaṁ"},
        {"i aor", "", {}, "i iṁsu uṁ iṁ imha imhā ittha ī"},
        {"esi aor", "", {}, "esi esuṁ esiṁ esiṁsu esimha esittha"},
        {"āsi aor", "", {}, "āsi āsuṁ āsiṁ āsimha āsittha"},
    };
    return ALL;
}

// Of returns a reference, so an unknown pattern needs an empty list that outlives the call.
const std::vector<Ending> NO_ENDINGS;

}  // namespace

// Accepts two folder layouts and takes the first in which both packages are found; a package from
// one is never paired with a package from the other.
DpdPackages FindDpdPackages(const fs::path& dir) {
    std::error_code ec;
    for (auto [pali, english] :
         {std::pair{dir / "ms-dpd" / "package", dir / "ms-dpd-en" / "package"},
          std::pair{dir / "node_modules" / "@sc-voice" / "ms-dpd", dir / "node_modules" / "@sc-voice" / "ms-dpd-en"}}) {
        // With the error code a folder that cannot be examined counts as absent, and the next
        // layout is still tried.
        if (fs::is_regular_file(pali / "dpd" / "index.mjs", ec) &&
            fs::is_regular_file(english / "definition-en.mjs", ec))
            return {pali, english};
    }
    throw std::runtime_error(dir.string() + ": the packages @sc-voice/ms-dpd and @sc-voice/ms-dpd-en are not there");
}

// Reads the package's rows first and the supplements after them, as the supplements build on the
// rows and give way to them.
InflectionPatterns::InflectionPatterns(const std::string& tableJson) {
    // Holds positions in patterns_, not pointers, because the vector may move its elements as it
    // grows.
    std::map<std::string, std::size_t> at;
    auto add = [&](const std::string& pattern, Ending ending) {
        // The position offered is the one the next element will get. It is used only if the name
        // is new, and the push that follows makes it true.
        auto [it, fresh] = at.emplace(pattern, patterns_.size());
        if (fresh) patterns_.push_back({pattern, {}});
        auto& endings = patterns_[it->second].second;
        // A suffix is kept once per pattern, with the grammar of its first appearance. If "ā"
        // comes first as a nominative and later as a vocative, only the nominative is noted, and
        // Forms yields the word once.
        for (const auto& e : endings)
            if (e.suffix == ending.suffix) return;
        endings.push_back(std::move(ending));
    };
    json table = json::parse(tableJson);
    if (!table.contains("rows") || !table["rows"].is_array()) throw std::runtime_error("inflection table: no rows");
    for (const auto& row : table["rows"]) {
        // type, gender, number, case, suffix, pattern, like, id
        if (!row.is_array() || row.size() < 6 || !row[4].is_string() || !row[5].is_string()) continue;
        // Gender, number and case joined by spaces; a part that is not a string is left out
        // without leaving a double space.
        std::string grammar;
        for (int c : {1, 2, 3})
            if (row[c].is_string()) grammar += (grammar.empty() ? "" : " ") + row[c].get<std::string>();
        add(row[5].get<std::string>(), {row[4].get<std::string>(), grammar});
    }
    for (const auto& s : Supplements()) {
        if (at.count(s.pattern)) continue;  // the package's own table wins
        for (const char* base : s.bases)
            if (auto it = at.find(base); it != at.end()) {
                auto endings = patterns_[it->second].second;  // copied: add() may move the vector
                // Endings taken from a base keep its grammar, while those listed in the supplement
                // itself have none.
                for (const auto& e : endings) add(s.pattern, {s.prefix + e.suffix, e.grammar});
            }
        // An empty list splits into one empty string, which would otherwise add the bare prefix as
        // an ending.
        for (const auto& e : Split(s.endings, ' '))
            if (!e.empty()) add(s.pattern, {s.prefix + e, ""});
    }
}

// Names must match exactly. The reference stays valid as long as this object does.
const std::vector<Ending>& InflectionPatterns::Of(const std::string& pattern) const {
    for (const auto& [name, endings] : patterns_)
        if (name == pattern) return endings;
    return NO_ENDINGS;
}

// Joins stem and suffix without any sound change: "dhamm" with "o" gives "dhammo". An unknown
// pattern gives no forms.
std::vector<std::string> InflectionPatterns::Forms(const std::string& stem, const std::string& pattern) const {
    std::vector<std::string> forms;
    // "*": an irregular word, "!": a stem not to be inflected, "-": none.
    if (stem.empty() || stem == "-" || stem[0] == '*' || stem[0] == '!') return forms;
    for (const auto& e : Of(pattern)) forms.push_back(stem + e.suffix);
    return forms;
}

DpdReport WriteDpd(const DpdPackages& packages, const fs::path& out) {
    // All modules are read and checked before the output is touched, so a broken package stops the
    // run with the existing database still in place.
    json index = ModuleObject(packages.pali / "dpd" / "index.mjs");
    json pali = ModuleObject(packages.pali / "dpd" / "definition-pali.mjs");
    json english = ModuleObject(packages.english / "definition-en.mjs");
    // Turned back into text because the constructor takes JSON as a string.
    InflectionPatterns patterns(ModuleObject(packages.pali / "dpd" / "dpd-inflections.mjs").dump());
    if (!index.is_object() || !pali.is_object() || !english.is_object())
        throw std::runtime_error("the DPD packages do not hold the expected objects");

    // The temporary file lies in the same folder, so the last step is a plain rename and not a
    // copy between disks.
    const fs::path target = out / dict::DPD_DB, temp = out / (std::string(dict::DPD_DB) + ".building");
    fs::create_directories(out);
    // A run that was broken off may have left its file, whose tables would clash with the ones
    // created below.
    fs::remove(temp);
    DpdReport report;
    {
        SQLite::Database db(temp.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Without a journal a broken run cannot be rolled back or repaired. That is acceptable
        // here because the file is not yet the database that readers open.
        db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        db.exec(dict::DPD_SCHEMA);
        SQLite::Transaction transaction(db);

        // Definitions in the package's order (its lemma order); the key is DPD's own.
        std::unordered_map<std::string, long long> idOf;
        SQLite::Statement definition(db,
                                     "INSERT INTO definition (id, key, lemma, pos, pattern, construction, stem, "
                                     "meaning, literal, checked) VALUES (?,?,?,?,?,?,?,?,?,?)");
        std::vector<std::pair<long long, std::vector<std::string>>> generated;
        // The JSON library walks an object's keys in sorted order, so the same packages give the
        // same ids on each run.
        for (auto it = pali.begin(); it != pali.end(); ++it) {
            if (!it.value().is_string()) continue;
            // pattern | part of speech | construction | stem | lemma
            auto fields = Split(it.value().get<std::string>(), '|');
            // A definition passed over here gets no id, and index entries that point to its key
            // are then ignored.
            if (fields.size() < 5) continue;
            std::string meaning, literal;
            bool checked = false;
            // A definition without an English entry is still stored, with empty meanings and
            // marked as unchecked.
            if (auto en = english.find(it.key()); en != english.end() && en->is_string()) {
                // meaning | meaning not yet checked against a text | literal meaning
                auto m = Split(en->get<std::string>(), '|');
                // Split always gives a first part. For "|a tree|lit" that part is empty, so the
                // meaning is "a tree" from the second, checked is false and the literal meaning is
                // "lit".
                checked = !m[0].empty();
                meaning = checked ? m[0] : m.size() > 1 ? m[1] : "";
                literal = m.size() > 2 ? m[2] : "";
            }
            // Serves as row id and running count at once, so ids start at 1 and have no gaps.
            const long long id = ++report.definitions;
            idOf[it.key()] = id;
            definition.bind(1, static_cast<int64_t>(id));
            definition.bind(2, it.key());
            definition.bind(3, fields[4]);
            definition.bind(4, fields[1]);
            definition.bind(5, fields[0]);
            // A construction of several lines becomes one line.
            definition.bind(6, Replace(fields[2], "\n", "; "));
            definition.bind(7, fields[3]);
            definition.bind(8, meaning);
            definition.bind(9, literal);
            definition.bind(10, checked ? 1 : 0);
            definition.exec();
            definition.reset();
            auto forms = patterns.Forms(fields[3], fields[0]);
            // The lemma itself ("dhamma 1.01": "dhamma") is a form of its word too.
            forms.push_back(fields[4].substr(0, fields[4].find(' ')));
            // The bare lemma must stay the last element, as the lemma table below reads it with
            // back(). It also keeps the list from being empty when the stem is not inflected.
            generated.push_back({id, std::move(forms)});
        }

        // Forms: the package's index (attested in the texts) first, then the generated ones;
        // each with "ṁ" and with "ṃ", the two ways our texts and dictionaries write it.
        SQLite::Statement form(db, "INSERT OR IGNORE INTO form (form, definition, attested) VALUES (?,?,?)");
        // Stores a word in both spellings. A row that OR IGNORE leaves out keeps the earlier one
        // with its attested mark, which is why attested forms have to come first.
        auto put = [&](const std::string& word, long long id, bool attested) {
            for (const std::string& spelling : {dict::WithDotAbove(word), dict::WithDotBelow(word)}) {
                form.bind(1, spelling);
                form.bind(2, static_cast<int64_t>(id));
                form.bind(3, attested ? 1 : 0);
                form.exec();
                // The count is 0 for an ignored insert, so the report tells the rows stored and
                // not the attempts.
                report.forms += db.getChanges();
                form.reset();
            }
        };
        // Each index entry maps a word to definition keys separated by commas, and the word gets a
        // row for each key that has a definition.
        for (auto it = index.begin(); it != index.end(); ++it) {
            if (!it.value().is_string()) continue;
            for (const auto& key : Split(it.value().get<std::string>(), ','))
                if (auto id = idOf.find(key); id != idOf.end()) put(it.key(), id->second, true);
        }
        for (const auto& [id, forms] : generated)
            for (const auto& word : forms)
                if (!word.empty()) put(word, id, false);

        // Several definitions can share a word: "dhamma 1.01" and "dhamma 1.02" both give
        // "dhamma", and the repeats are ignored.
        SQLite::Statement lemma(db, "INSERT OR IGNORE INTO lemma (word) VALUES (?)");
        for (const auto& [id, forms] : generated)
            for (const std::string& spelling : {dict::WithDotAbove(forms.back()), dict::WithDotBelow(forms.back())}) {
                lemma.bind(1, spelling);
                lemma.exec();
                lemma.reset();
            }

        SQLite::Statement about(db, "INSERT INTO about (key, value) VALUES (?,?)");
        // The version is only information, so a package file that cannot be read or parsed gives
        // "?" and does not stop the build.
        auto version = [](const fs::path& package) {
            try {
                return json::parse(ReadWholeFile(package / "package.json")).value("version", std::string("?"));
            } catch (const std::exception&) {
                return std::string("?");
            }
        };
        for (auto [key, value] : {std::pair<std::string, std::string>{"ms-dpd", version(packages.pali)},
                                  {"ms-dpd-en", version(packages.english)},
                                  {"licence", dict::DPD_LICENCE}}) {
            about.bind(1, key);
            about.bind(2, value);
            about.exec();
            about.reset();
        }
        // The forms of a dictionary word ("@dhamma" in a search) are read by their definitions,
        // and its definitions by their lemma.
        db.exec("CREATE INDEX form_definition ON form (definition)");
        // Both indexes are made once the rows are in, which costs less than keeping them up to
        // date through each insert.
        db.exec("CREATE INDEX definition_lemma ON definition (lemma)");
        // Without the commit the transaction's destructor would roll everything back.
        transaction.commit();
        // Runs when rows and indexes are complete, since it gathers the statistics about them that
        // SQLite uses to plan queries.
        db.exec("ANALYZE");
    }
    // Stands outside the block so that the statements and the database are closed first; Windows
    // refuses to rename a file that is held open in this way. If an exception ends the run
    // earlier, the old database remains and the next run removes the leftover.
    fs::rename(temp, target);
    return report;
}

}  // namespace pv::data
