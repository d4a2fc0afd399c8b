// The main window's service of reading requests, with fake reading and search windows.
#include <gtest/gtest.h>

#include <wx/timer.h>

#include "app/app.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/run/parent_frame.h"

namespace pv::ui {
namespace {

// Exercises how a ParentFrame routes reading requests, replacing the windows it would create with
// recording fakes. The fixture starts the application, builds a second ParentFrame whose services
// hand out FakeRead and FakeSearch, runs the test body on it and closes both frames. Calls on
// reading windows collect as strings in each FakeRead, while calls on the search window go to the
// fixture's closing_, so tests compare whole sequences, order included.
struct FakeRead : ReadWindowRole {
    std::string code;
    int fronted = 0;
    std::vector<std::string> calls;
    std::optional<std::string> keywords;
    void SetKeywords(const std::optional<std::string>& k) override { keywords = k; }
    bool OpenBook(int volume, int page, const OpenPageOptions& options) override {
        // Flattens the request to volume/page/section, writing an absent section as 0 and adding "
        // list" only when showBookList holds true. Volume 2, page 7 with the list gives "open
        // 2/7/0 list".
        calls.push_back("open " + std::to_string(volume) + "/" + std::to_string(page) + "/" +
                        std::to_string(options.section.value_or(0)) +
                        (options.showBookList.value_or(false) ? " list" : ""));
        return true;
    }
    int AddReadPanel(const std::string& c) override {
        calls.push_back("panel " + c);
        // This index should come back in the following OpenAnotherBook call, which is why the
        // compare test expects "pali:1".
        return 1;
    }
    bool OpenAnotherBook(const std::string& c, int index, int volume, int page,
                         const ComparePageOptions& options) override {
        calls.push_back("compare " + c + ":" + std::to_string(index) + " " + std::to_string(volume) + "/" +
                        std::to_string(page) + " " + options.keywords.value_or(""));
        return true;
    }
    void BringToFront() override { ++fronted; }
};

struct FakeSearch : SearchWindowRole {
    // Not owned: it points at the fixture's closing_, so the entries can still be read after this
    // window is gone.
    std::vector<std::string>* log;
    explicit FakeSearch(std::vector<std::string>* l) : log(l) {}
    void SetFocus() override {}
    // Differs from the keywords the tests pass in, so a result of "ธมฺม" can only have come from
    // here.
    std::optional<std::string> CurrentKeywords() const override { return "ธมฺม"; }
    void OpenAccount() override {}
    void SaveSearches() override { log->push_back("searches"); }
    void SaveHistory(const std::string& code) override { log->push_back("history " + code); }
    void AllowClose() override { log->push_back("allow"); }
};

class ReadRequests : public testing::Test {
protected:
    void SetUp() override { test::UseTemporaryHome(home_); }
    // Runs `body` on a second main window made with fake services, inside a running app; fails
    // the test when the application could not start or the body never ran.
    void WithFrame(std::function<void(ParentFrame&)> body) {
        bool ran = false;
        StartOptions options;
        options.onShown = [this, body, &ran](ParentFrame& app) {
            // On the heap because it has to outlive onShown; a local timer would be destroyed on
            // return, before its 100 ms had passed.
            auto* timer = new wxTimer();
            timer->Bind(wxEVT_TIMER, [this, body, &app, timer, &ran](wxTimerEvent&) {
                timer->Stop();
                // Set before the body runs, so a failed assertion inside the body is not also
                // reported as a window that never ran.
                ran = true;
                ParentFrameServices services;
                services.makeSearchWindow = [this](ParentFrame&) { return std::make_unique<FakeSearch>(&closing_); };
                services.makeReadWindow = [this](ParentFrame&, const std::string& code) {
                    auto w = std::make_shared<FakeRead>();
                    w->code = code;
                    // Shared ownership lets a test inspect the window through made_, in order of
                    // creation, whatever the frame does with its own pointer.
                    made_.push_back(w);
                    return w;
                };
                auto* frame = new ParentFrame(services);
                body(*frame);
                // Closing this frame is what writes the closing calls to closing_, so tests check
                // that list only after WithFrame returns.
                frame->Close();
                app.Close();
            });
            timer->StartOnce(100);
        };
        char arg0[] = "pothivan";
        char* argv[] = {arg0, nullptr};
        test::StayOffTheNetwork(options);
        EXPECT_EQ(RunPothivan(1, argv, options), 0);
        EXPECT_TRUE(ran) << "the main window never ran";
    }
    test::TempDir home_;
    std::vector<std::shared_ptr<FakeRead>> made_;
    std::vector<std::string> closing_;
};

TEST_F(ReadRequests, OneWindowPerEditionUnlessANewOneIsAsked) {
    WithFrame([&](ParentFrame& f) {
        auto a = f.Read({.code = "thai", .volume = 1, .page = 5});
        auto b = f.Read({.code = "thai", .volume = 2, .page = 7, .showBookList = true});
        EXPECT_EQ(a, b);
        ASSERT_EQ(made_.size(), 1u);
        // Only the second request raises the window; the one that created it does not.
        EXPECT_EQ(made_[0]->fronted, 1);
        EXPECT_EQ(made_[0]->calls, (std::vector<std::string>{"open 1/5/0", "open 2/7/0 list"}));

        auto c = f.Read({.code = "thai", .volume = 3, .page = 1, .newWindow = true});
        auto d = f.Read({.code = "thai", .volume = 3, .page = 2, .newWindow = true});
        EXPECT_EQ(made_.size(), 3u);
        EXPECT_EQ(f.Registry().Count("thai"), 3u);
        EXPECT_EQ(f.Read({.code = "thai", .volume = 4, .page = 1}), a);  // the first one

        // The window is identified by its address, and the next plain request then falls to c, the
        // oldest one left.
        f.OnReadWindowClose("thai", a.get());
        EXPECT_EQ(f.Read({.code = "thai", .volume = 4, .page = 2}), c);
        f.OnReadWindowClose("thai", c.get());
        f.OnReadWindowClose("thai", d.get());
        EXPECT_EQ(f.Registry().Count("thai"), 0u);
        // The code itself must go with its last window, not stay behind with a count of zero.
        EXPECT_TRUE(f.Registry().Codes().empty());
    });
}

TEST_F(ReadRequests, KeywordsOnlyWhenHighlighting) {
    WithFrame([&](ParentFrame& f) {
        auto w = std::static_pointer_cast<FakeRead>(
            f.Read({.code = "pali", .volume = 1, .page = 1, .keywords = std::string("สติ")}));
        EXPECT_FALSE(w->keywords);
        f.Read({.code = "pali", .volume = 1, .page = 1, .highlight = true, .keywords = std::string("สติ")});
        EXPECT_EQ(w->keywords, "สติ");
        // With no keywords of its own, the request must replace the earlier "สติ" rather than
        // leave it in place.
        f.Read({.code = "pali", .volume = 1, .page = 1, .highlight = true});
        EXPECT_EQ(w->keywords, "ธมฺม");  // the search window's current keywords
    });
}

TEST_F(ReadRequests, ReadAndCompareOpensTheSecondEditionInAPanel) {
    WithFrame([&](ParentFrame& f) {
        f.ReadAndCompare({.code = "thai", .volume = 1, .page = 10, .highlight = true, .keywords = std::string("a")},
                         {.code = "pali", .volume = 1, .page = 12, .keywords = std::string("b")});
        ASSERT_EQ(made_.size(), 1u);
        // The second request sets no highlight, yet its keyword "b" still reaches the panel.
        EXPECT_EQ(made_[0]->calls, (std::vector<std::string>{"open 1/10/0", "panel pali", "compare pali:1 1/12 b"}));
    });
}

TEST_F(ReadRequests, ClosingSavesTheHistoryOfEveryEditionWithAReadingWindow) {
    WithFrame([&](ParentFrame& f) {
        f.Read({.code = "thai", .volume = 1, .page = 1});
        f.Read({.code = "pali", .volume = 1, .page = 1});
    });
    // "pali" comes before "thai" although thai was opened first, so the histories are not saved in
    // opening order.
    EXPECT_EQ(closing_, (std::vector<std::string>{"allow", "searches", "history pali", "history thai"}));
}

}  // namespace
}  // namespace pv::ui
