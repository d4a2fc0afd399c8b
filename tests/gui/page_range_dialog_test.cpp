// The page-range dialog of printing and saving: its validators and its PDF box.
#include <gtest/gtest.h>

#include "dialogs/page_range_dialog.h"
#include "gui_support.h"
#include "run/app.h"
#include "run/parent_frame.h"
#include "test_support.h"

namespace pv::ui {
namespace {

TEST(PageRangeDialog, PageKeys) {
    struct Case {
        const char* text;
        int key;
        bool accepted;
    };
    const Case cases[] = {{"", '9', false},  {"", '8', true},  {"", '0', false},
                          {"1", '0', false}, {"", 'x', false}, {"8", WXK_BACK, true}};
    for (const auto& c : cases)  // a volume of 8 pages
        EXPECT_EQ(DataXferPagesValidator::AcceptsKey(c.text, c.key, 8), c.accepted) << c.text << " + " << c.key;
}

TEST(PageRangeDialog, FieldsFlagsAndTheEmptyFieldMessage) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    StartOptions options;
    options.onShown = [](ParentFrame& frame) {
        DialogValues values = {{"from", 4}, {"to", 4}, {"sep", 0}};
        PageRangeDialog dialog(&frame, "t", "a", "b", 8, values, true);
        ASSERT_TRUE(dialog.TransferDataToWindow());
        EXPECT_EQ(dialog.FromField->GetValue(), "5");  // index 4 is page 5
        EXPECT_TRUE(dialog.PdfBox->IsShown());

        // Ticking the PDF box unticks and disables the separator box; unticking enables it.
        dialog.SeparatorBox->SetValue(true);
        dialog.PdfBox->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, dialog.PdfBox->GetId());
        tick.SetEventObject(dialog.PdfBox);
        dialog.PdfBox->ProcessWindowEvent(tick);
        EXPECT_FALSE(dialog.SeparatorBox->GetValue());
        EXPECT_FALSE(dialog.SeparatorBox->IsEnabled());
        dialog.PdfBox->SetValue(false);
        dialog.PdfBox->ProcessWindowEvent(tick);
        EXPECT_TRUE(dialog.SeparatorBox->IsEnabled());

        // An empty field keeps the dialog open with the message and turns pink.
        int messages = 0;
        auto previous = DataXferPagesValidator::ShowEmptyFieldMessage;
        DataXferPagesValidator::ShowEmptyFieldMessage = [&messages](wxWindow*) { ++messages; };
        dialog.ToField->SetValue("  ");
        EXPECT_FALSE(dialog.Validate());
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(dialog.ToField->GetBackgroundColour(), wxColour("pink"));
        dialog.ToField->SetValue("7");
        dialog.SeparatorBox->SetValue(true);
        EXPECT_TRUE(dialog.Validate());
        EXPECT_NE(dialog.ToField->GetBackgroundColour(), wxColour("pink"));
        ASSERT_TRUE(dialog.TransferDataFromWindow());
        EXPECT_EQ(values["from"], 4);
        EXPECT_EQ(values["to"], 6);
        EXPECT_EQ(values["sep"], 1);
        EXPECT_EQ(values["pdf"], 0);
        DataXferPagesValidator::ShowEmptyFieldMessage = previous;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
}

}  // namespace
}  // namespace pv::ui
