/*
 * Takes the command line apart into an Invocation and holds the usage text and the number parsers
 * for its arguments. ReadInvocation only sorts the arguments into words, option values and
 * switches; whether they suit the subcommand is decided by its caller. A parsing problem is
 * printed here and returned as nullopt, while a bad number is thrown, for the caller to turn into
 * an exit code.
 */
#include "invocation.h"

#include <iostream>

namespace pv::cli {

// One pass from left to right. Names are compared whole, so "--data DIR" is understood and
// "--data=DIR" is refused as no such option. Options and words may be mixed freely; only the order
// of the words among themselves is kept.
std::optional<Invocation> ReadInvocation(int argc, char** argv) {
    Invocation in;
    // Borrowed, not copied: the Invocation must not outlive main's argument array.
    in.argv = argv;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Points at the field that belongs to the option's name, so the branch below can check and
        // store the value for all of them alike. A new option with a value needs a row here and a
        // field in Invocation.
        std::optional<std::string>* option = a == "--data"           ? &in.data
                                             : a == "--volumes"      ? &in.volumes
                                             : a == "--page"         ? &in.resultPage
                                             : a == "--user-dir"     ? &in.userDir
                                             : a == "--index-url"    ? &in.indexUrl
                                             : a == "--pdf"          ? &in.pdfFile
                                             : a == "--text"         ? &in.textFile
                                             : a == "--account-url"  ? &in.accountUrl
                                             : a == "--download-url" ? &in.downloadUrl
                                             : a == "--language"     ? &in.language
                                             : a == "--script"       ? &in.script
                                             : a == "--edition"      ? &in.edition
                                                                     : nullptr;
        // The next argument is taken as it stands, even if it looks like an option: "--page
        // --loose" stores "--loose" as the page and does not set the switch. An option given twice
        // keeps its last value.
        if (option) {
            // The option was the last argument, so there is nothing left to take; reading on would
            // store argv's closing null pointer.
            if (i + 1 >= argc) {
                std::cerr << "pothivan-cli: " << a << ": needs a value\n";
                return std::nullopt;
            }
            *option = argv[++i];
        } else if (a == "--separators") {
            in.separators = true;
        } else if (a == "--buddhawaj") {
            in.buddhawaj = true;
        } else if (a == "--plain") {
            in.plain = true;
        } else if (a == "--loose") {
            in.loose = true;
        } else if (a == "--tika") {
            in.tika = true;
        } else if (a == "--help" || a == "-h") {
            // Reading goes on after this, so an unknown option later in the line still makes the
            // result nullopt and the help is not shown.
            in.help = true;
        } else if (a.starts_with("--")) {
            // Not taken for an argument: "goto --edtion pali" would look the option up.
            std::cerr << "pothivan-cli: " << a << ": no such option\n";
            return std::nullopt;
        } else {
            // Whatever does not start with two dashes lands here, apart from -h: "-5" is a word,
            // and so is an empty argument. The first one becomes the subcommand's name.
            in.words.push_back(a);
        }
    }
    return in;
}

// Returns 2 whatever the stream, so that a caller can write "return Usage()" for wrong usage. The
// help path prints to standard output, ignores this value and returns 0.
int Usage(std::ostream& out) {
    out << "usage: pothivan-cli page EDITION VOLUME PAGE [--script roman|thai] [--data DIR]\n"
           "       pothivan-cli contents EDITION [VOLUME] [--data DIR]\n"
           "       pothivan-cli compare EDITION VOLUME PAGE ITEM TARGET [--data DIR]\n"
           "       pothivan-cli commentary EDITION VOLUME PAGE [--tika] [--data DIR]\n"
           "       pothivan-cli translation EDITION VOLUME PAGE [--language en|th] [--data DIR]\n"
           "       pothivan-cli search EDITION KEYWORDS [--volumes 1,2,...] [--buddhawaj] [--page N]\n"
           "                           [--loose] [--plain] [--data DIR]\n"
           "       pothivan-cli forms EDITION WORD [--loose] [--data DIR]\n"
           "       pothivan-cli words EDITION TEXT [--data DIR]\n"
           "       pothivan-cli update check|apply [--user-dir DIR] [--index-url URL] [--data DIR]\n"
           "       pothivan-cli update release [--user-dir DIR]\n"
           "       pothivan-cli print EDITION VOLUME FIRST LAST --pdf FILE [--separators] [--script roman|thai]\n"
           "                           [--data DIR]\n"
           "       pothivan-cli save EDITION VOLUME FIRST LAST --text FILE [--separators] [--script roman|thai]\n"
           "                           [--data DIR]\n"
           "       pothivan-cli dict pali-thai|thai|pali-english WORD [--data DIR]\n"
           "       pothivan-cli lookup WORD [--data DIR]\n"
           "       pothivan-cli search-compare EDITION1 TEXT1 EDITION2 TEXT2 [--data DIR]\n"
           "       pothivan-cli editions [--data DIR]\n"
           "       pothivan-cli export FILE [--user-dir DIR]\n"
           "       pothivan-cli import FILE [--user-dir DIR]\n"
           "       pothivan-cli services [--account-url URL] [--download-url URL] [--user-dir DIR]\n"
           "       pothivan-cli goto REFERENCE [--edition CODE] [--data DIR]\n"
           "       pothivan-cli cite EDITION VOLUME PAGE [--data DIR]\n"
           "           --user-dir: the user data folder, in every command (default: the one the\n"
           "           application uses); update patches the copies in its databases folder, as\n"
           "           the application does, and refuses a --user-dir that is the --data folder\n"
           "           update --index-url: https, or http on the loopback interface (default:\n"
           "           the settings' download host)\n"
           "           update release: the newest release from the web site's manifest (else the\n"
           "           download host's), and whether the window would offer it\n"
           "           --script: a Pali edition's pages in Roman letters or in Thai script, as the\n"
           "           reading window's script button shows them (the formatting moved with the text)\n"
           "           --plain: the search statement with SQLite's own LIKE (the same results,\n"
           "           slower; for comparison)\n"
           "           --loose: Pali matched without regard to diacritics and nasal spellings (the\n"
           "           Pali editions; the others match as typed)\n"
           "           KEYWORDS: a term @WORD (Roman or Thai script, a form or a lemma such as\n"
           "           @dhamma or @\"dhamma 2\") stands for every form of WORD's dictionary word\n"
           "           contents: the edition's headings (book, divisions, vaggas, suttas) in reading\n"
           "           order, {\"level\", \"title\", \"volume\", \"page\"} per line: level 1 the book,\n"
           "           2 to 6 the divisions from the outermost in; page: where the heading stands\n"
           "           forms: the forms of WORD's dictionary word in the edition, {\"lemma\",\n"
           "           \"forms\"} then {\"form\", \"pages\", \"hits\"} per form, found ones first\n"
           "           words: the words the search box offers for TEXT (its last word, in either\n"
           "           script), {\"typed\", \"words\"} then {\"word\", \"count\"}, most frequent first\n"
           "           editions: the editions of the data set, one {\"code\", \"name\", \"volumes\",\n"
           "           \"script\", \"language\", \"standIn\"} each, in the search window's order\n"
           "           export/import FILE: a .pvz backup, or a phone backup (.json of the iOS\n"
           "           app, .js of the Android app) to import; an import changes the folder all\n"
           "           at once or not at all\n"
           "           services: shows the account and update addresses in use; --account-url and\n"
           "           --download-url set them (https, or http to this machine; \"\" for the build's)\n"
           "           goto: the page a reference leads to in EDITION (default: the pivot, pali), or in\n"
           "           the pivot when EDITION lacks the passage: {\"scheme\", \"edition\", \"volume\",\n"
           "           \"page\"} (and \"item\" when it names one). REFERENCE: SuttaCentral (mn10, sn56.11,\n"
           "           mn10:12.1), PTS (\"M i 56\", \"Vin iii 10\"), Siam Rath (\"ม.มู. ๑๒/๘๔/๗๘\",\n"
           "           12/84/78, 12/108, \"เล่ม 12 หน้า 78\"), VRI and Myanmar (\"VRI m1 1.71\",\n"
           "           \"Mya m1 1.70\", \"VRI m1 para 12\"); exit 1 when it is not understood or found\n"
           "           cite: {\"scheme\", \"text\"} per scheme the page has (siamrath, pts, sc, vri,\n"
           "           myanmar), the text that \"copy citation as\" writes before the passage\n";
    return 2;
}

// std::stoi stops at the first character that does not belong to the number and reports how many
// it used. For "12a" it gives 12 with used = 2, but the text has 3 characters, so the argument is
// refused. Leading spaces and a sign are accepted: " 12" and "-5" pass, which leaves the range to
// the caller.
int Number(const std::string& text, const std::string& name) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        // std::stoi throws when there are no digits and when the number does not fit an int. Both
        // become "nothing used", so they end in the same message below, which names the argument.
        used = 0;
    }
    // The empty text needs its own test: there used and size are both 0, and the comparison alone
    // would let it through as the number 0.
    if (text.empty() || used != text.size()) throw UsageError(name + ": not a whole number: '" + text + "'");
    return n;
}

// Here the exceptions of std::stoi pass straight through: for "" or "x" an invalid_argument, for a
// number too large an out_of_range. None of them is a UsageError, so RunCommandLine ends with 1
// and not 2: bad data is not blamed on the user's arguments.
int Number(const std::string& text) {
    std::size_t used = 0;
    int n = std::stoi(text, &used);
    // Catches a number with a tail: "7b" is read as 7 with used = 1 of 2 characters.
    if (used != text.size()) throw std::invalid_argument("not a whole number: " + text);
    return n;
}

}  // namespace pv::cli
