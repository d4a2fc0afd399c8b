// The page-range dialog of printing and saving: its validators and its PDF box.
#include <gtest/gtest.h>

#include "app/app.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/run/parent_frame.h"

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
        EXPECT_EQ(dialogs::DataXferPagesValidator::AcceptsKey(c.text, c.key, 8), c.accepted)
            << c.text << " + " << c.key;
    // Over a selection, and at the caret (a volume of 500 pages).
    struct Placed {
        const char* text;
        int key;
        long from, to;
        bool accepted;
    };
    const Placed placed[] = {{"140", '1', 0, 3, true}, {"140", '4', 0, 3, true},  {"140", '0', 0, 3, false},
                             {"140", '2', 2, 3, true}, {"140", '9', 0, 1, false}, {"14", '2', 2, 2, true},
                             {"42", '1', 0, 0, true},  {"42", '7', 0, 0, false}};
    for (const auto& c : placed)
        EXPECT_EQ(dialogs::DataXferPagesValidator::AcceptsKey(c.text, c.key, 500, c.from, c.to), c.accepted)
            << c.text << " + " << c.key << " at " << c.from << "-" << c.to;
}

TEST(PageRangeDialog, FieldsFlagsAndTheEmptyFieldMessage) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    StartOptions options;
    options.onShown = [](ParentFrame& frame) {
        dialogs::DialogValues values = {{"from", 4}, {"to", 4}, {"sep", 0}};
        dialogs::PageRangeDialog dialog(&frame, "t", "a", "b", 8, values, true);
        ASSERT_TRUE(dialog.TransferDataToWindow());
        EXPECT_EQ(dialog.fromField->GetValue(), "5");  // index 4 is page 5
        EXPECT_TRUE(dialog.pdfBox->IsShown());

        // Ticking the PDF box unticks and disables the separator box; unticking enables it.
        dialog.separatorBox->SetValue(true);
        dialog.pdfBox->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, dialog.pdfBox->GetId());
        tick.SetEventObject(dialog.pdfBox);
        dialog.pdfBox->ProcessWindowEvent(tick);
        EXPECT_FALSE(dialog.separatorBox->GetValue());
        EXPECT_FALSE(dialog.separatorBox->IsEnabled());
        dialog.pdfBox->SetValue(false);
        dialog.pdfBox->ProcessWindowEvent(tick);
        EXPECT_TRUE(dialog.separatorBox->IsEnabled());

        // An empty field keeps the dialog open with the message and turns pink.
        int messages = 0;
        auto previous = dialogs::DataXferPagesValidator::ShowEmptyFieldMessage;
        dialogs::DataXferPagesValidator::ShowEmptyFieldMessage = [&messages](wxWindow*) { ++messages; };
        dialog.toField->SetValue("  ");
        EXPECT_FALSE(dialog.Validate());
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(dialog.toField->GetBackgroundColour(), wxColour("pink"));
        dialog.toField->SetValue("7");
        dialog.separatorBox->SetValue(true);
        EXPECT_TRUE(dialog.Validate());
        EXPECT_NE(dialog.toField->GetBackgroundColour(), wxColour("pink"));
        ASSERT_TRUE(dialog.TransferDataFromWindow());
        EXPECT_EQ(values["from"], 4);
        EXPECT_EQ(values["to"], 6);
        EXPECT_EQ(values["sep"], 1);
        EXPECT_EQ(values["pdf"], 0);
        dialogs::DataXferPagesValidator::ShowEmptyFieldMessage = previous;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
}

// A key typed into a page field as the user types it; true when the field takes it (the
// validator lets it through to the field).
bool TypeInto(wxComboBox* field, wxChar c, int modifiers = wxMOD_NONE, int keyCode = 0) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = keyCode ? wxChar(WXK_NONE) : c;
    key.m_keyCode = keyCode ? keyCode : int(c);
    key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    key.SetEventObject(field);
    // A key the validator refuses is handled there; one it lets through goes on to the field.
    return !field->ProcessWindowEvent(key);
}

TEST(PageRangeDialog, SizesFromItsContentsAndTakesTypedNumbers) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        dialogs::DialogValues values = {{"from", 139}, {"to", 139}, {"sep", 0}};
        dialogs::PageRangeDialog dialog(&frame, "โปรดเลือกหน้าที่ต้องการพิมพ์", "พระวินัยปิฎก เล่ม ๑ มหาวิภังค์ ปฐมภาค",
                                        "พระไตรปิฎกภาษาไทย ฉบับหลวง", 500, values, true);
        ASSERT_TRUE(dialog.TransferDataToWindow());
        int outOfRange = 0;
        auto previous = dialogs::DataXferPagesValidator::ShowOutOfRangeMessage;
        dialogs::DataXferPagesValidator::ShowOutOfRangeMessage = [&outOfRange](wxWindow*, int pages) {
            EXPECT_EQ(pages, 500);
            ++outOfRange;
        };
        dialog.Show();
        // Every control has at least the room it asks for: no button crushed to a few pixels.
        EXPECT_GE(dialog.GetClientSize().x, dialog.GetSizer()->GetMinSize().x);
        EXPECT_GE(dialog.GetClientSize().y, dialog.GetSizer()->GetMinSize().y);
        EXPECT_GE(dialog.GetSize().x, 350);
        EXPECT_GE(dialog.GetSize().y, 200);
        for (int id : {wxID_OK, wxID_CANCEL}) {
            auto* button = dialog.FindWindow(id);
            ASSERT_NE(button, nullptr);
            EXPECT_GE(button->GetSize().y, button->GetBestSize().y) << id;
            EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(button->GetRect())) << id;
        }
        // Each field shows the largest page number whole, in Arabic or Thai digits.
        for (auto* field : {dialog.fromField, dialog.toField}) {
            int widest = std::max(field->GetTextExtent("500").x, field->GetTextExtent(wxString::FromUTF8("๕๐๐")).x);
            EXPECT_GE(field->GetSize().x, field->GetSizeFromTextSize(widest).x);
        }
        EXPECT_EQ(dialog.toField->GetValue(), "140");

        // Typing over the selected number starts a new one; at the end of it, a digit that
        // makes a page beyond the volume is refused.
        dialog.toField->SetFocus();
        dialog.toField->SelectAll();
        EXPECT_TRUE(TypeInto(dialog.toField, '1'));
        dialog.toField->ChangeValue("14");
        dialog.toField->SetInsertionPointEnd();
        EXPECT_TRUE(TypeInto(dialog.toField, '2'));
        dialog.toField->ChangeValue("142");
        dialog.toField->SetInsertionPointEnd();
        EXPECT_FALSE(TypeInto(dialog.toField, '0'));
        EXPECT_EQ(outOfRange, 1);
        dialog.toField->SelectAll();
        EXPECT_FALSE(TypeInto(dialog.toField, '0'));  // no page 0, and nothing to say about it
        EXPECT_EQ(outOfRange, 1);

        // The editing keys reach the field: Control+A, Home, End.
        EXPECT_TRUE(TypeInto(dialog.toField, 1, wxMOD_CONTROL));
        EXPECT_TRUE(TypeInto(dialog.toField, 0, wxMOD_NONE, WXK_HOME));
        EXPECT_TRUE(TypeInto(dialog.toField, 0, wxMOD_NONE, WXK_END));
        // Thai digits are typed as the Arabic digits the field holds: what the field shows.
        outOfRange = 0;
        dialog.toField->SetFocus();
        dialog.toField->SelectAll();
        TypeInto(dialog.toField, wxChar(0x0E51));  // ๑
        TypeInto(dialog.toField, wxChar(0x0E54));  // ๔
        TypeInto(dialog.toField, wxChar(0x0E52));  // ๒
        EXPECT_EQ(dialog.toField->GetValue(), "142");
        EXPECT_EQ(outOfRange, 0);
        // A digit that makes a page beyond the volume is refused, and the reader is told why.
        dialog.toField->SetInsertionPointEnd();
        EXPECT_FALSE(TypeInto(dialog.toField, wxChar(0x0E50)));  // ๐: page 1420 of 500
        EXPECT_EQ(outOfRange, 1);
        EXPECT_EQ(dialog.toField->GetValue(), "142");
        dialogs::DataXferPagesValidator::ShowOutOfRangeMessage = previous;
        EXPECT_TRUE(dialog.Validate());
        ASSERT_TRUE(dialog.TransferDataFromWindow());
        EXPECT_EQ(values["to"], 141);
        dialog.Hide();
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui
