// Test entry point for headless tests: wxBase is initialised for paths and translations.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    wxInitializer wx;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
