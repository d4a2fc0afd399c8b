/*
 * Writes the demo set into a temporary folder on the first call and returns that same folder
 * afterwards.
 */
#include "demo_data.h"

#include <memory>

#include "demo_set.h"
#include "test_support.h"

namespace pv::test {

const std::filesystem::path& DemoRoot() {
    static std::unique_ptr<TempDir> root = [] {
        auto dir = std::make_unique<TempDir>();
        data::WriteDemoSet(*dir / "resources");
        return dir;
    }();
    return root->Path();
}

}  // namespace pv::test
