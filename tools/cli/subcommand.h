// One row of the command line's table: a subcommand's name, the arguments and options it takes,
// and the operation it runs.
#pragma once

#include <span>

#include "invocation.h"

namespace pv::cli {

// Options that only some subcommands take (--data and the switches are taken everywhere).
enum Option : unsigned {
    UserDir = 1,
    IndexUrl = 2,
    PdfFile = 4,
    TextFile = 8,
    ServiceUrls = 16,
    ScriptChoice = 32,
    EditionCode = 64,
};

struct Subcommand {
    const char* name;
    std::size_t words;              // the words of the command line, the name included
    std::size_t optionalWords = 0;  // words after those that may be left out
    unsigned options = 0;           // the Options it takes
    unsigned requiredOptions = 0;   // the Options it cannot do without
    // Further checks of the words and options; false is wrong usage.
    bool (*fits)(const Invocation&) = nullptr;
    // Refusals with a message of their own, before anything is loaded: an exit code, 0 to go on.
    int (*refuse)(const Invocation&) = nullptr;
    // The operation: loads what it needs, prints its lines, returns the exit code.
    int (*run)(const Invocation&) = nullptr;
};

// Every subcommand of pothivan-cli.
std::span<const Subcommand> Subcommands();

// Finds the subcommand, checks its usage, runs it: the exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace pv::cli
