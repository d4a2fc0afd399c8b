// pothivan-data: builds, and checks, the shipped databases and resource tables.
//   pothivan-data demo --out DIR
#include <cstring>
#include <iostream>
#include <string>

#include <wx/init.h>

#include "demo_set.h"

namespace {
int Usage() {
    std::cerr << "usage: pothivan-data demo --out DIR\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    if (argc < 2) return Usage();
    std::string command = argv[1];
    std::string out;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    try {
        if (command == "demo" && !out.empty()) {
            pv::data::WriteDemoSet(out);
            std::cout << "demo data set written to " << out << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "pothivan-data: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
