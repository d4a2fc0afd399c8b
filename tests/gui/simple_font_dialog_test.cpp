// The small font chooser: its size field's key rules, its face list and its result.
#include <gtest/gtest.h>

#include <wx/fontdata.h>

#include "app/app.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/run/parent_frame.h"
#include "ui/widgets/simple_font_dialog.h"

namespace pv::ui {
namespace {

// The cases judge the number the key would produce, not the key alone: "20" takes '0' to make 200
// but refuses '1', which would make 201. A leading '0' is refused, while backspace passes though
// it is no digit.
TEST(SimpleFontDialog, SizeFieldKeys) {
    struct Case {
        const char* text;
        int key;
        bool accepted;
    };
    const Case cases[] = {
        {"", '0', false},  {"", '2', true},   {"2", '0', true},    {"20", '1', false},
        {"20", '0', true}, {"19", '9', true}, {"", 'a', false},    {"12", WXK_BACK, true},
        {"1", ' ', false}, {"5", '0', true},  {"200", '0', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimpleFontDialog::AcceptsSizeKey(c.text, c.key), c.accepted) << c.text << " + " << c.key;
}

TEST(SimpleFontDialog, FacesAndResult) {
    wxArrayString faces;
    // Of five names, the two with "Bold" or "Italic" are dropped, and the rest come back sorted,
    // not in the order added.
    for (const char* f : {"Sans", "Loma", "DejaVu Sans Bold", "Serif Italic", "Abc"}) faces.Add(f);
    auto listed = SimpleFontDialog::ListedFaces(faces);
    // An assertion rather than an expectation, because the indexing below needs three entries.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], "Abc");
    EXPECT_EQ(listed[1], "Loma");
    EXPECT_EQ(listed[2], "Sans");

    test::TempDir home;
    test::UseTemporaryHome(home);
    StartOptions options;
    // Nothing in this callback runs until RunApp is called below; the dialog needs a live
    // application and a parent frame.
    options.onShown = [](ParentFrame& frame) {
        wxFontData data;
        data.SetInitialFont(wxFont(18, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Loma"));
        SimpleFontDialog dialog(&frame, data);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("เลือกฟอนต์"));
        EXPECT_EQ(dialog.Faces()->GetStringSelection(), "Loma");
        for (unsigned i = 0; i < dialog.Faces()->GetCount(); ++i)
            EXPECT_FALSE(dialog.Faces()->GetString(i).Contains("Bold"));
        EXPECT_EQ(dialog.SizeField()->GetValue(), "18");
        dialog.SizeField()->SetValue("24");  // the spin button follows the field
        EXPECT_EQ(dialog.Spin()->GetValue(), 24);
        wxFont chosen = dialog.GetFontData().GetChosenFont();
        EXPECT_EQ(chosen.GetPointSize(), 24);
        EXPECT_EQ(chosen.GetFaceName(), "Loma");
        EXPECT_EQ(chosen.GetWeight(), wxFONTWEIGHT_NORMAL);
        // The field last held 24, so getting 18 shows that the fallback is the size passed in, not
        // the last one typed.
        dialog.SizeField()->SetValue("");  // an empty field keeps the initial size
        EXPECT_EQ(dialog.GetFontData().GetChosenFont().GetPointSize(), 18);
        // Closing is queued so that the dialog, a local whose parent is this frame, is destroyed
        // first.
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
}

}  // namespace
}  // namespace pv::ui
