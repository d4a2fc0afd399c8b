// The demo data set, written once per test program into a temporary folder.
#pragma once

#include <filesystem>

namespace pv::test {

// The folder whose resources/ holds the demo set.
const std::filesystem::path& DemoRoot();

}  // namespace pv::test
