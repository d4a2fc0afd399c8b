/*
 * Indexes the Pali editions found in the folder in parallel and gathers their summaries by code.
 * The threads share two arrays with one slot per edition, which are read after the threads have
 * ended.
 */
#include "loose_indexes.h"

#include <exception>
#include <thread>
#include <vector>

#include "core/catalogue/editions.h"

namespace pv::data {

std::map<std::string, search::LooseIndexSummary> WriteLooseIndexes(const std::filesystem::path& out) {
    std::vector<const Edition*> editions;
    for (const auto& edition : Editions())
        if (edition.paliText && std::filesystem::exists(out / edition.layout.file)) editions.push_back(&edition);
    std::vector<search::LooseIndexSummary> summaries(editions.size());
    std::vector<std::exception_ptr> failures(editions.size());
    {
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < editions.size(); ++i)
            workers.emplace_back([&, i] {
                // An exception leaving a thread's function would end the program, so it is kept
                // for the calling thread.
                try {
                    summaries[i] = search::WriteLooseIndex(out / editions[i]->layout.file, editions[i]->layout.table);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            });
    }
    // The jthread destructors at the block's end have joined every thread; the first failure in
    // edition order is thrown.
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    std::map<std::string, search::LooseIndexSummary> byCode;
    for (std::size_t i = 0; i < editions.size(); ++i) byCode[editions[i]->Code()] = summaries[i];
    return byCode;
}

}  // namespace pv::data
