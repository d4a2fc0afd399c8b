// A pothivan-cli command line taken apart: the words, the options with values, the switches.
#pragma once

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pv::cli {

struct Invocation {
    std::vector<std::string> words;  // the subcommand's name, then its arguments
    std::optional<std::string> data, volumes, resultPage, userDir, indexUrl, pdfFile, textFile, accountUrl, downloadUrl,
        script, language, edition;
    bool buddhawaj = false, separators = false, plain = false, loose = false, tika = false;
    bool help = false;      // --help or -h: the usage text, on standard output
    char** argv = nullptr;  // the command line as given, for a command run by another program
};

// Wrong use of the command line: exit code 2, the message names the argument.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reads the command line; nullopt after a message when an option lacks its value.
std::optional<Invocation> ReadInvocation(int argc, char** argv);

// The usage text (on standard error: wrong usage); returns the exit code of wrong usage (2).
int Usage(std::ostream& out = std::cerr);

// A whole number given as the argument `name` (a UsageError otherwise).
int Number(const std::string& text, const std::string& name);

// A number read from an edition database (not given by the user).
int Number(const std::string& text);

}  // namespace pv::cli
