// pothivan-cli: the command-line front end, for users who script and for checking the data.
// Its subcommands are the rows of subcommand_table.cpp; invocation.cpp has the usage text.
// Output: JSON, one object per line, UTF-8. Errors go to standard error with exit code 1
// (2 for wrong usage).
#include <wx/init.h>

#include "subcommand.h"

int main(int argc, char** argv) {
    wxInitializer wx;
    return pv::cli::RunCommandLine(argc, argv);
}
