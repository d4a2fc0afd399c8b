// The open reading windows by edition code, in the order in which they were opened.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/window_roles.h"

namespace pv::ui {

class ReadRegistry {
public:
    std::shared_ptr<ReadWindowRole> First(const std::string& code) const;
    std::shared_ptr<ReadWindowRole> Find(const std::string& code, const ReadWindowRole* window) const;
    void Add(const std::string& code, std::shared_ptr<ReadWindowRole> window);
    // Removes the window; the code goes when its list is empty.
    void Remove(const std::string& code, const ReadWindowRole* window);
    std::vector<std::string> Codes() const;
    std::size_t Count(const std::string& code) const;
    // Every registered window.
    std::vector<std::shared_ptr<ReadWindowRole>> All() const;

private:
    std::map<std::string, std::vector<std::shared_ptr<ReadWindowRole>>> windows_;
};

}  // namespace pv::ui
