// The user's own service addresses over those of build.toml.
#include <gtest/gtest.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"
#include "test_support.h"

namespace pv {
namespace {

// The saved addresses reach the catalogue when it is loaded again, so the test saves first and
// then calls UseCatalogue a second time. The account address is saved with a trailing slash and
// comes back without it, and the signup address has a single slash before its path.
TEST(ServiceSettings, SavedAddressesReplaceTheBuildsAtTheNextLoad) {
    test::TempDir dir;
    EXPECT_EQ(test::UseCatalogue(dir.Path()).accountBaseUrl, "https://account.pothivan.org");
    SaveServiceSettings(test::UserPaths().configDir, {"https://acc.temple.example/", "http://127.0.0.1:8080"});
    const Catalogue& after = test::UseCatalogue(dir.Path());
    EXPECT_EQ(after.accountBaseUrl, "https://acc.temple.example");
    EXPECT_EQ(after.accountSignupUrl, "https://acc.temple.example/signup/");
    EXPECT_EQ(after.patchIndexUrl, "http://127.0.0.1:8080/data/pothivan/pc/patches/patches.toml");
    EXPECT_EQ(after.latestInfoFallbackUrl, "http://127.0.0.1:8080/data/pothivan/latest.json");
    // Masking with perms::all drops any special mode bits, so the comparison is with mode 0600:
    // readable and writable by the owner alone.
    EXPECT_EQ(std::filesystem::status(test::UserPaths().configDir / SERVICES_FILE_NAME).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ServiceSettings, UnsafeOrDamagedSettingsFallBackToTheBuildsAddresses) {
    test::TempDir dir;
    test::UseCatalogue(dir.Path());
    const std::filesystem::path config = test::UserPaths().configDir;
    // Plain http is refused here for a named host, while the test above accepts it for 127.0.0.1.
    for (const std::string url : {"http://account.example.org", "ftp://x.example", "https://user@host.example",
                                  "https://a b.example", "javascript:alert(1)"})
        EXPECT_THROW(SaveServiceSettings(config, {url, ""}), std::invalid_argument) << url;
    for (const std::string text : {"not json", "[1, 2]", R"({"account_url": "http://evil.example"})",
                                   R"({"account_url": 5, "download_url": ["x"]})"}) {
        // Writing the file directly goes round the checks of SaveServiceSettings, so loading has
        // to reject bad values itself, and without throwing.
        test::WriteText(config / SERVICES_FILE_NAME, text);
        EXPECT_EQ(LoadServiceSettings(config), ServiceSettings{}) << text;
        EXPECT_EQ(test::UseCatalogue(dir.Path()).accountBaseUrl, "https://account.pothivan.org") << text;
    }
}

}  // namespace
}  // namespace pv
