// The release check: manifests and their fallback, version order, skipping and downloads.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/threads/ui_post.h"
#include "core/threads/window_jobs.h"
#include "core/updates/background.h"
#include "core/updates/release.h"
#include "patch_server.h"
#include "test_support.h"

namespace pv::updates {
namespace {

using test::PatchServer;
using test::Reply;

// Well formed on purpose: where this text is served late, its content cannot be the reason it is
// passed over. Its 3.3.0 also differs from the fallback's 4.0, so the version found tells which
// address answered.
const std::string VALID = R"({"latest_version": "3.3.0", "downloads": {"linux": "https://d/p.deb"}})";

TEST(ReleaseVersions, CompareAsDottedReleaseNumbers) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    };
    const Case cases[] = {
        {"3.10.0", "3.9.2", 1},        {"3.2.3", "3.2.3.0", 0},
        {"3.2", "3.2.1", -1},          {"10", "9.9.9", 1},
        {"3.2.3", "3.2.3", 0},         {"3.3.0-beta", "3.2.3", std::nullopt},
        {"", "1", std::nullopt},       {"3..1", "3.1", std::nullopt},
        {"v3.3", "3.2", std::nullopt}, {"3.2.", "3.2", std::nullopt},
    };
    // Both sides are optionals, so "not comparable" (nullopt) cannot pass for "equal" (0).
    for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

// The installed version is 3.2.3 in every row. A skip hides just the version whose text it holds:
// with 3.2.4 skipped, 3.2.5 is offered again.
TEST(ReleaseVersions, OfferOnlyNewerAndNotSkipped) {
    struct Case {
        const char* latest;
        std::optional<std::string> skipped;
        bool offered;
    };
    const Case cases[] = {
        {"3.2.3", std::nullopt, false},                             // equal to the installed one
        {"3.2.2", std::nullopt, false},                             // older
        {"3.2.4", std::nullopt, true},  {"3.2.4", "3.2.4", false},  // skipped
        {"3.2.5", "3.2.4", true},                                   // a newer one than the skipped
        {"3.2.4", "3.2.4\n", true},                                 // compared as whole text
        {"next", std::nullopt, false},                              // not a version: ignored, no failure
    };
    // The manifest is built without downloads, so the offer has to depend on the version texts
    // alone.
    for (const auto& c : cases)
        EXPECT_EQ(ShouldOfferRelease({c.latest, {}}, "3.2.3", c.skipped), c.offered)
            << c.latest << " skipped " << c.skipped.value_or("-");
}

TEST(ReleaseManifests, ParseOnlyObjectsWithALatestVersion) {
    // The linux value is a number, not text: it costs its own entry only, and the windows entry
    // and the version are kept.
    auto m = ParseManifest(R"({"latest_version":"3.3","downloads":{"windows":"https://w","linux":7}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->latestVersion, "3.3");
    EXPECT_EQ(m->downloads, (std::map<std::string, std::string>{{"windows", "https://w"}}));
    // In turn: not an object, no version, an empty version, a version that is no string, JSON cut
    // short, and a byte that is not UTF-8. Each has to come back empty; an exception leaving
    // ParseManifest would fail the test.
    for (const char* bad : {"[1]", "{}", R"({"latest_version": ""})", R"({"latest_version": 3})", "{", "\xff{}"})
        EXPECT_FALSE(ParseManifest(bad)) << bad;
}

TEST(ReleaseManifests, FallbackServesWhenTheSiteIsSlowOrIncomplete) {
    PatchServer server;
    server.Serve("/slow.json", Reply{200, VALID, 6000});
    server.Serve("/incomplete.json", R"({"downloads": {}})");
    server.Serve("/fallback.json", R"({"latest_version": "4.0"})");
    auto started = std::chrono::steady_clock::now();
    auto m = FetchUpdateManifest({server.Url("/slow.json"), server.Url("/fallback.json")});
    auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->latestVersion, "4.0");
    // The limit lies between the two outcomes: 2.5 s above the bound, to leave a busy machine
    // room, and still below the delay of the slow reply.
    EXPECT_LT(waited, std::chrono::milliseconds(5500));  // the 3 s bound, not the server's 6 s

    // This reply comes at once and is valid JSON, but has no latest_version. An answer that cannot
    // be used moves the fetch on to the next address just as a late one does.
    m = FetchUpdateManifest({server.Url("/incomplete.json"), server.Url("/fallback.json")});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->latestVersion, "4.0");
    // One hit: an unusable answer is not asked for again.
    EXPECT_EQ(server.Hits("/incomplete.json"), 1);

    // One path the server was never given and one loopback port where no listener is expected:
    // when the last address fails too, the result is empty.
    EXPECT_FALSE(FetchUpdateManifest({server.Url("/missing.json"), "http://127.0.0.1:1/x"}));
}

TEST(ReleaseDownloads, ChooseByPlatformAndOnlyWebAddresses) {
    std::map<std::string, std::string> all{
        {"windows", "https://w"}, {"mac_arm", "https://a"}, {"mac_intel", "http://i"}, {"linux", "https://l"}};
    EXPECT_EQ(ChooseDownload(all, Platform::Windows), "https://w");
    EXPECT_EQ(ChooseDownload(all, Platform::MacArm), "https://a");
    EXPECT_EQ(ChooseDownload(all, Platform::MacIntel), "http://i");
    EXPECT_EQ(ChooseDownload(all, Platform::Other), "https://l");
    EXPECT_FALSE(ChooseDownload({{"mac_intel", "https://i"}}, Platform::MacArm));
    // An entry for the right platform is still refused by its scheme. The http and https entries
    // above pass, file and javascript do not.
    EXPECT_FALSE(ChooseDownload({{"linux", "file:///etc/passwd"}}, Platform::Other));
    EXPECT_FALSE(ChooseDownload({{"linux", "javascript:alert(1)"}}, Platform::Other));
}

TEST(ReleaseSkip, WritesTheVersionAloneAndMakesTheFolder) {
    test::TempDir dir;
    auto file = dir / "config" / "skip_version";
    // Neither the folder nor the file exists yet; reading then gives no version and raises no
    // error.
    EXPECT_FALSE(ReadSkippedVersion(file));
    WriteSkippedVersion(file, "3.3.0");
    // Compared with the raw file text, so a line end added on writing would show here. It would
    // matter: a skip is matched as whole text, and "3.2.4\n" does not hide 3.2.4.
    EXPECT_EQ(test::ReadText(file), "3.3.0");
    WriteSkippedVersion(file, "3.4");
    EXPECT_EQ(ReadSkippedVersion(file), "3.4");
}

// Carries the delegate call to the test as a future, which can be waited for with a time limit. A
// promise takes one value, so each recorder serves one check; a second call would throw.
struct Recorder : ReleaseCheckDelegate {
    std::promise<std::string> seen;
    void CheckNewUpdateDidFinish(const ReleaseManifest& m) override { seen.set_value(m.latestVersion); }
};

TEST(ReleaseCheckJob, PostsOnlyAManifest) {
    WindowJobs jobs(Workers());
    auto recorder = std::make_shared<Recorder>();
    // The ReleaseCheck is a temporary and is gone at the end of this statement, so the started job
    // cannot rely on that object still being there.
    ReleaseCheck(recorder, [] { return ReleaseManifest{"9.0", {}}; }).Start(jobs);
    // Taking the future after the start loses nothing: the promise keeps a value that was set
    // earlier.
    auto future = recorder->seen.get_future();
    // ASSERT, because get() below would block for good if the call never came.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), "9.0");

    // No manifest, no call; a fetch that fails is no manifest either.
    for (bool fails : {false, true}) {
        auto silent = std::make_shared<Recorder>();
        // The fetch holds this by reference. Waiting for it and then for idle workers, before the
        // loop body ends, keeps it alive as long as the fetch uses it.
        std::promise<void> ran;
        ReleaseCheck(silent, [&ran, fails] {
            // Set before the throw, so the wait below ends in the failing round as well.
            ran.set_value();
            if (fails) throw std::runtime_error("no network");
            return std::optional<ReleaseManifest>();
        }).Start(jobs);
        ran.get_future().wait();
        // The order counts: first the fetch is known to have run, then the workers to be idle.
        // Without both, the zero-length wait below could pass just because the job had not got
        // that far.
        ASSERT_TRUE(Workers().WaitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(silent->seen.get_future().wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
            << fails;
    }
}

TEST(ReleaseCheckJob, AWindowThatWentBeforeTheManifestCameHearsNothing) {
    // The window goes while the fetch waits for the network; the manifest then comes, and its
    // worker (on the update group, which outlives the window) ends without calling back.
    auto recorder = std::make_shared<Recorder>();
    // Two signals in opposite directions: fetching tells the test that the worker is inside the
    // fetch, release lets the fetch return. They are declared outside the block because the worker
    // outlives it.
    std::promise<void> fetching, release;
    // Shared, so that the fetch can hold its own copy; a plain future cannot be copied into the
    // lambda.
    auto released = release.get_future().share();
    {
        // Destroyed at the end of this block while the fetch is still blocked. A destructor that
        // waited for the worker would hang the test, since release is set only afterwards.
        WindowJobs jobs(Workers());
        ReleaseCheck(recorder, [&fetching, released] {
            fetching.set_value();
            released.wait();
            return std::optional<ReleaseManifest>(ReleaseManifest{"9.0", {}});
        }).Start(jobs);
        // Without this wait the window could go before the fetch had begun, which is a different
        // case.
        fetching.get_future().wait();
    }
    release.set_value();
    ASSERT_TRUE(Workers().WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(recorder->seen.get_future().wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
}

}  // namespace
}  // namespace pv::updates
