/*
 * Maps each edition code to a list of shared window pointers. Add appends and First takes the
 * front, so the window opened earliest among those still registered answers for its edition.
 */
#include "ui/run/read_registry.h"

#include <algorithm>

namespace pv::ui {

std::shared_ptr<ReadWindowRole> ReadRegistry::First(const std::string& code) const {
    auto it = windows_.find(code);
    return it == windows_.end() || it->second.empty() ? nullptr : it->second.front();
}

// Only compares addresses and never follows `window`; the shared pointer returned keeps the object
// alive for the caller.
std::shared_ptr<ReadWindowRole> ReadRegistry::Find(const std::string& code, const ReadWindowRole* window) const {
    auto it = windows_.find(code);
    if (it == windows_.end()) return nullptr;
    for (const auto& w : it->second)
        if (w.get() == window) return w;
    return nullptr;
}

void ReadRegistry::Add(const std::string& code, std::shared_ptr<ReadWindowRole> window) {
    windows_[code].push_back(std::move(window));
}

void ReadRegistry::Remove(const std::string& code, const ReadWindowRole* window) {
    auto it = windows_.find(code);
    if (it == windows_.end()) return;
    auto& list = it->second;
    // The rest keep their order, so once the front window goes, First returns the one opened next.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& w) { return w.get() == window; }), list.end());
    if (list.empty()) windows_.erase(it);
}

std::vector<std::string> ReadRegistry::Codes() const {
    std::vector<std::string> codes;
    for (const auto& [code, list] : windows_) codes.push_back(code);
    return codes;
}

std::size_t ReadRegistry::Count(const std::string& code) const {
    auto it = windows_.find(code);
    return it == windows_.end() ? 0 : it->second.size();
}

// Returns a copy, so a caller may call Remove while walking through it.
std::vector<std::shared_ptr<ReadWindowRole>> ReadRegistry::All() const {
    std::vector<std::shared_ptr<ReadWindowRole>> all;
    for (const auto& [code, list] : windows_) all.insert(all.end(), list.begin(), list.end());
    return all;
}

}  // namespace pv::ui
