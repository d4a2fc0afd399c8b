// The words offered as a query is typed, with a fake search box and pop-up, and word lists made
// from a few pages of our own. The lists are made on workers whose outcome is queued here, as the
// UI thread would run it.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "core/threads/ui_post.h"
#include "core/threads/worker_group.h"
#include "ui/search/offers_presenter.h"
#include "ui_queue.h"

namespace pv::ui::search {
namespace {

using pv::search::WordList;

// The search box (its text, the insertion point at its end or not) and the pop-up under it.
struct FakeBox : OffersViewRole {
    std::string text;
    bool atEnd = true;
    bool shown = false;
    std::vector<OfferRow> rows;
    int chosen = -1;

    std::string TypedText() const override { return text; }
    bool InsertionAtEnd() const override { return atEnd; }
    // A change settles at once, or (deferring) when the test runs the calls held.
    bool deferring = false;
    std::vector<std::function<void()>> held;
    void AfterChange(std::function<void()> call) override {
        if (deferring)
            held.push_back(std::move(call));
        else
            call();
    }
    void Settle() {
        for (auto& call : std::exchange(held, {})) call();
    }
    void ReplaceTypedText(const std::string& t) override { text = t; }
    void ShowOffers(const std::vector<OfferRow>& r, int c) override {
        rows = r;
        chosen = c;
        shown = true;
    }
    void CloseOffers() override { shown = false; }
    // What the pop-up shows: each row's text and note, or nothing when it is closed.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        if (!shown) return out;
        for (const auto& row : rows) out.push_back(row.note.empty() ? row.text : row.text + " " + row.note);
        return out;
    }
};

// Two small editions: Thai-script Pali ("thai") and Roman ("roman"); any other code is an
// edition with one word of its own; "broken" cannot be read.
WordList MakeList(const std::string& code) {
    if (code == "broken") throw std::runtime_error("no such table");
    if (code == "roman") return WordList({"dhammo dhammaṃ dhammo", "dhammena sati"}, false);
    if (code == "thai") return WordList({"ธมฺโม ธมฺมํ “ธมฺโม”ติ ธมฺโม", "ธมฺมํ ธมฺเมน สติ สติ", "ธมฺมํ ธมฺโม อธมฺโม"}, true);
    return WordList({code}, false);
}

class Offers : public testing::Test {
protected:
    void SetUp() override {
        SetUiPoster([this](std::function<void()> call) { queue_.Post(std::move(call)); });
        offers_ = std::make_unique<OffersPresenter>(box_, [this](const std::string& code) {
            ++made_[code];
            return MakeList(code);
        });
        offers_->onTaken = [this](const std::string& text) { taken_.push_back(text); };
        queue_.busy = [this] { return offers_->Busy(); };
    }
    void TearDown() override {
        queue_.Drain();
        offers_.reset();
        EXPECT_EQ(WorkerGroup::LiveWorkers(), 0) << "a worker outlived the offers";
        SetUiPoster({});
    }
    // Types `text` in the edition and waits until its list is made.
    void Type(const std::string& text, const std::string& code = "thai") {
        box_.text = text;
        offers_->Typed(code);
        queue_.Drain();
    }

    test::UiQueue queue_;
    FakeBox box_;
    std::map<std::string, int> made_;
    std::vector<std::string> taken_;
    std::unique_ptr<OffersPresenter> offers_;
};

TEST_F(Offers, TheEditionsWordsForTheWordBeingTypedMostFrequentFirstWithTheirCounts) {
    using Rows = std::vector<std::string>;
    struct Case {
        const char* code;
        const char* typed;
        Rows shown;
    };
    const Case cases[] = {
        {"thai", "ธมฺ", {"ธมฺโม 4", "ธมฺมํ 3", "ธมฺเมน 1"}},
        // The last word, after the operators before it; the rest of the query plays no part.
        {"thai", "สติ ธมฺม", {"ธมฺมํ 3"}},
        {"thai", "สติ+ธมฺโ", {"ธมฺโม 4"}},
        {"thai", "อนิจฺจา|~@ส", {"สติ 2"}},
        {"thai", "v:1-3 อ", {"อธมฺโม 1"}},
        // Either script typed, the edition's script shown.
        {"thai", "dhamm", {"ธมฺโม 4", "ธมฺมํ 3", "ธมฺเมน 1"}},
        {"thai", "dhamma", {"ธมฺมํ 3"}},
        {"roman", "ธมฺโม", {"dhammo 2"}},
        {"roman", "sati dhamm", {"dhammo 2", "dhammaṃ 1", "dhammena 1"}},
        // Nothing being typed, or no word that begins so: the pop-up is closed.
        {"thai", "ธมฺม ", {}},
        {"thai", "ธมฺม+", {}},
        {"thai", "v:1-3", {}},
        {"thai", "นิพฺ", {}},
        {"thai", "", {}},
    };
    for (const auto& c : cases) {
        Type(c.typed, c.code);
        EXPECT_EQ(box_.Shown(), c.shown) << c.code << " " << c.typed;
        EXPECT_EQ(box_.chosen, -1) << "no row is chosen before Down: Enter searches";
    }
    // A word is offered only where the reader is typing: at the end of the box.
    box_.atEnd = false;
    Type("ธมฺ");
    EXPECT_TRUE(box_.Shown().empty());
    EXPECT_EQ(made_, (std::map<std::string, int>{{"roman", 1}, {"thai", 1}}));
}

TEST_F(Offers, DownAndUpChooseEnterTakesTheWordInPlaceOfTheOneTypedEscapeCloses) {
    Type("สติ+ธมฺ");
    ASSERT_EQ(box_.Shown(), (std::vector<std::string>{"ธมฺโม 4", "ธมฺมํ 3", "ธมฺเมน 1"}));
    EXPECT_TRUE(offers_->Down());
    EXPECT_EQ(box_.chosen, 0);
    EXPECT_TRUE(offers_->Down());
    EXPECT_TRUE(offers_->Down());
    EXPECT_TRUE(offers_->Down());  // stays on the last row
    EXPECT_EQ(box_.chosen, 2);
    EXPECT_TRUE(offers_->Up());
    EXPECT_EQ(box_.chosen, 1);
    EXPECT_TRUE(offers_->Take());
    EXPECT_EQ(box_.text, "สติ+ธมฺมํ");
    EXPECT_FALSE(box_.shown);
    EXPECT_EQ(taken_, std::vector<std::string>{"สติ+ธมฺมํ"});
    // Closed: the keys are the box's again (Enter searches, Down and Escape do what they did).
    EXPECT_FALSE(offers_->Take());
    EXPECT_FALSE(offers_->Down());
    EXPECT_FALSE(offers_->Escape());

    // Up from the first row chooses none: Enter is the box's (a search), not a word.
    Type("dhamm");
    EXPECT_TRUE(offers_->Down());
    EXPECT_TRUE(offers_->Up());
    EXPECT_EQ(box_.chosen, -1);
    EXPECT_FALSE(offers_->Take());
    EXPECT_EQ(box_.text, "dhamm");
    EXPECT_TRUE(offers_->Escape());
    EXPECT_FALSE(box_.shown);
    EXPECT_EQ(box_.text, "dhamm");

    // A click takes its row; a click after the list closed takes nothing.
    Type("~ธมฺ");
    offers_->TakeRow(2);
    EXPECT_EQ(box_.text, "~ธมฺเมน");
    offers_->TakeRow(0);
    EXPECT_EQ(box_.text, "~ธมฺเมน");

    // Losing the focus, the window moving or a search closes it with nothing taken.
    Type("ธมฺ");
    offers_->Down();
    offers_->Close();
    EXPECT_FALSE(box_.shown);
    EXPECT_FALSE(offers_->Take());
    EXPECT_EQ(box_.text, "ธมฺ");

    // A change the box settles after a search started (Enter pressed right after a key) offers
    // nothing; one settled with nothing in between does.
    box_.deferring = true;
    box_.text = "ธมฺม";
    offers_->Typed("thai");
    offers_->Close();
    box_.Settle();
    EXPECT_FALSE(box_.shown);
    offers_->Typed("thai");
    EXPECT_FALSE(box_.shown);
    box_.Settle();
    EXPECT_EQ(box_.Shown(), std::vector<std::string>{"ธมฺมํ 3"});
}

TEST_F(Offers, NothingUntilTheListIsMadeOffTheUiThreadOncePerEdition) {
    box_.text = "ธมฺ";
    offers_->Typed("thai");
    // Typing goes on while the list is made: nothing is offered, the keys stay the box's.
    EXPECT_FALSE(box_.shown);
    EXPECT_FALSE(offers_->Down());
    box_.text = "ธมฺม";
    offers_->Typed("thai");
    EXPECT_FALSE(offers_->Ready("thai"));
    // Once made, the words for what the box holds by then, without another key.
    ASSERT_TRUE(queue_.RunUntil([&] { return box_.shown; }));
    EXPECT_EQ(box_.Shown(), std::vector<std::string>{"ธมฺมํ 3"});
    queue_.Drain();
    EXPECT_EQ(made_["thai"], 1);

    // Chosen without typing: made at once. A list that was being made when the box closed
    // offers nothing by itself.
    offers_->Prepare("roman");
    offers_->Close();
    queue_.Drain();
    EXPECT_TRUE(offers_->Ready("roman"));
    EXPECT_FALSE(box_.shown);

    // A list that cannot be read offers nothing and is not tried at each key.
    Type("ธมฺ", "broken");
    Type("ธมฺม", "broken");
    EXPECT_FALSE(box_.shown);
    EXPECT_EQ(made_["broken"], 1);

    // Only the lists of the editions typed in last are kept: the oldest is made again.
    for (const char* code : {"a", "b", "c", "d"}) Type(code, code);
    EXPECT_EQ(box_.Shown(), std::vector<std::string>{"d 1"});
    EXPECT_FALSE(offers_->Ready("thai"));
    Type("ธมฺ");
    EXPECT_EQ(made_["thai"], 2);
    EXPECT_TRUE(offers_->Ready("d"));
    EXPECT_EQ(box_.Shown().size(), 3u);
}

TEST_F(Offers, ACallersActionRowComesFirstAndEnterRunsIt) {
    int opened = 0;
    offers_->SetActionSource([&](const std::string& typed) -> std::optional<OfferRow> {
        if (typed.rfind("ที่ ", 0) != 0) return std::nullopt;
        OfferRow row;
        row.text = "go to " + typed.substr(std::string("ที่ ").size());
        row.run = [&opened] { ++opened; };
        row.chosenFirst = true;
        return row;
    });
    Type("ที่ ธมฺ");
    ASSERT_EQ(box_.Shown(), (std::vector<std::string>{"go to ธมฺ", "ธมฺโม 4", "ธมฺมํ 3", "ธมฺเมน 1"}));
    EXPECT_EQ(box_.rows[0].kind, OfferRow::Kind::Action);
    EXPECT_EQ(box_.rows[1].kind, OfferRow::Kind::Word);
    EXPECT_EQ(box_.chosen, 0);
    EXPECT_TRUE(offers_->Take());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(box_.text, "ที่ ธมฺ");  // the action leaves the box as it was
    EXPECT_TRUE(taken_.empty());
    EXPECT_FALSE(box_.shown);

    // A search stays one key away: Up chooses no row, and Enter is the box's.
    Type("ที่ ธมฺ");
    EXPECT_TRUE(offers_->Up());
    EXPECT_FALSE(offers_->Take());
    EXPECT_EQ(opened, 1);
    // Below it the words are taken as always.
    EXPECT_TRUE(offers_->Down());
    EXPECT_TRUE(offers_->Down());
    EXPECT_TRUE(offers_->Take());
    EXPECT_EQ(box_.text, "ที่ ธมฺโม");
    // With no word that begins so, the action alone.
    Type("ที่ 12");
    EXPECT_EQ(box_.Shown(), std::vector<std::string>{"go to 12"});
    // And a text that is not for it: the words alone.
    Type("ธมฺเ");
    EXPECT_EQ(box_.Shown(), std::vector<std::string>{"ธมฺเมน 1"});
}

TEST(OfferCounts, ThousandsAreSeparated) {
    const std::pair<int, const char*> cases[] = {{0, "0"},        {7, "7"},          {999, "999"},
                                                 {1000, "1,000"}, {65432, "65,432"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(CountText(count), text) << count;
}

}  // namespace
}  // namespace pv::ui::search
