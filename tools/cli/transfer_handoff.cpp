// pothivan-cli's update, export and import: run by pothivan-cli-transfer, in this program's
// folder, with the same command line, so that pothivan-cli itself loads no network or archive
// library.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "core/catalogue/catalogue.h"
#include "operations.h"

namespace pv::cli {

namespace {

int HandOff(const Invocation& in) {
    const std::string program = (ExecutableDir() / "pothivan-cli-transfer").string();
    std::cout.flush();
    execv(program.c_str(), in.argv);
    std::cerr << "pothivan-cli: cannot run " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}

}  // namespace

int RunUpdate(const Invocation& in) { return HandOff(in); }
int RunBackup(const Invocation& in) { return HandOff(in); }

}  // namespace pv::cli
