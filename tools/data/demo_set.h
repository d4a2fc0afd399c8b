// The demo data set: a few volumes per edition, made without any source text (the words come
// from a short list of common Pali terms, arranged by a fixed pseudo-random sequence), so that a
// machine without the corpus still runs the application. Every book name says it is a demo.
#pragma once

#include <filesystem>

#include "corpus.h"

namespace pv::data {

Corpus MakeDemoCorpus();
void WriteDemoSet(const std::filesystem::path& out);

}  // namespace pv::data
