// The demo data set: a few volumes per edition, made without any source text, so that a machine
// without the corpus still runs the application.
#pragma once

#include <filesystem>

namespace pv::data {

void WriteDemoSet(const std::filesystem::path& out);

}  // namespace pv::data
