// The book list as a contents tree, in a real window: a volume expanded shows its book, vaggas
// and suttas; a sutta's node opens the page where it begins, and the title line names it. With
// POTHIVAN_SHOTS_DIR set to a folder, the tree and a result list naming suttas are photographed
// there (for a person to look at).
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/display.h>

#include "app/app.h"
#include "core/utils/thai_text.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/read/contents_tree.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"

using pv::ui::S;
using pv::ui::U;

namespace pv::ui::read {
namespace {

using pv::test::Script;

void Shot(const std::string& name) {
    const char* dir = std::getenv("POTHIVAN_SHOTS_DIR");
    if (!dir) return;
    // Windows just filled are drawn first.
    for (int i = 0; i < 10; ++i) {
        wxYield();
        wxMilliSleep(25);
    }
    wxRect screen = wxDisplay(0u).GetGeometry();
    std::string command =
        "import -window root '" + std::string(dir) + "/" + name + "-" + std::to_string(screen.width) + ".png'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "screenshot " << name;
}

View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

ContentsTree* Tree(ParentFrame& frame) {
    View* view = ReadView(frame);
    return view ? dynamic_cast<ContentsTree*>(view->bookListPane->bookList) : nullptr;
}

std::vector<wxTreeItemId> Children(wxTreeCtrl* tree, const wxTreeItemId& item) {
    std::vector<wxTreeItemId> out;
    wxTreeItemIdValue cookie;
    for (auto child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        out.push_back(child);
    return out;
}

// The texts the tree shows under a node.
std::vector<std::string> Texts(wxTreeCtrl* tree, const wxTreeItemId& item) {
    std::vector<std::string> out;
    for (const auto& child : Children(tree, item)) out.push_back(S(tree->GetItemText(child)));
    return out;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What the tree must show and the page a node opens: on the full set the Majjhima's first
// volume down to the Satipaṭṭhāna sutta, whose heading the source puts on the Siam Rath
// edition's page 102 of volume 12 (its anchor T1.0102 comes before it, T1.0103 after), in the
// pivot, a translation paged on its own and the Roman-script edition; on the demo set the first
// volume of the Vinaya with its vaggas.
struct TreeCase {
    const char* edition;
    int volume;
    const char* book;
    std::vector<const char*> path;  // the nodes to expand below the book, then the node to open
    int page;                       // the page the last node opens; 0: any
    const char* pageText;           // words on that page
};

std::vector<TreeCase> CasesForTheDataSet() {
    if (!test::FullDataSet()) return {{"pali", 1, "ปาราชิกปาฬิ (เทโม)", {"วคฺค ๒"}, 0, "วคฺค ๒"}};
    const std::vector<const char*> thai = {"๑. มูลปริยายวคฺโค", "๑๐. มหาสติปฏฺฐานสุตฺตํ"};
    return {
        {"pali", 12, "มูลปณฺณาสปาฬิ", thai, 102, "มหาสติปฏฺฐานสุตฺตํ"},
        {"thaimc", 12, "มูลปณฺณาสปาฬิ", thai, 75, "มหาสติปฏฺฐานสุตฺตํ"},
        {"romanct",
         9,
         "mūlapaṇṇāsapāḷi",
         {"1. mūlapariyāyavaggo", "10. mahāsatipaṭṭhānasuttaṃ"},
         60,
         "mahāsatipaṭṭhānasuttaṃ"},
    };
}

// The node of a volume among the tree's first nodes.
wxTreeItemId VolumeNode(wxTreeCtrl* tree, int volume) {
    for (const auto& item : Children(tree, tree->GetRootItem()))
        if (auto* node = dynamic_cast<BookNode*>(tree->GetItemData(item)); node && node->volume == volume) return item;
    return {};
}

TEST(ContentsTree, AVolumeOpensIntoItsSuttasAndASuttaOpensItsPage) {
    for (const TreeCase& c : CasesForTheDataSet()) {
        SCOPED_TRACE(c.edition);
        wxTreeItemId volume, node;
        test::RunScripted([&](ParentFrame& frame, Script& script) {
            script.steps = {
                {[&frame, &c] { frame.Read({.code = c.edition, .volume = c.volume, .page = 1, .showBookList = true}); },
                 [&frame] { return Tree(frame) && Tree(frame)->IsShownOnScreen(); }},
                // The volume's node, expanded as with a click on its button: a volume of one book
                // opens that book too, down to its vaggas.
                {[&frame, &c, &volume] {
                     ContentsTree* tree = Tree(frame);
                     volume = VolumeNode(tree, c.volume);
                     ASSERT_TRUE(volume.IsOk());
                     EXPECT_TRUE(tree->ItemHasChildren(volume)) << "no button to open the volume";
                     tree->Expand(volume);
                 },
                 [&frame, &volume] {
                     ContentsTree* tree = Tree(frame);
                     auto books = Children(tree, volume);
                     return books.size() == 1 && tree->IsExpanded(books[0]);
                 }},
                {[&frame, &c, &volume, &node] {
                     ContentsTree* tree = Tree(frame);
                     EXPECT_EQ(Texts(tree, volume), std::vector<std::string>{c.book});
                     node = Children(tree, volume)[0];
                     for (std::size_t i = 0; i < c.path.size(); ++i) {
                         auto texts = Texts(tree, node);
                         ASSERT_TRUE(Holds(texts, c.path[i])) << "no node " << c.path[i] << " among " << texts.size();
                         for (const auto& child : Children(tree, node))
                             if (S(tree->GetItemText(child)) == c.path[i]) node = child;
                         if (i + 1 < c.path.size()) tree->Expand(node);
                     }
                     tree->EnsureVisible(node);
                     Shot(std::string("contents-tree-") + c.edition);
                     // Opening the node, as a click on it does.
                     tree->SelectItem(node);
                 },
                 [&frame, &c] {
                     View* view = ReadView(frame);
                     std::string label = S(view->mainPanel->PageLabel()->ToText());
                     bool page = c.page == 0 || label.find(ArabicToThai(c.page)) != std::string::npos;
                     return page && ToStandardLetters(S(view->mainPanel->Body()->GetValue())).find(c.pageText) !=
                                        std::string::npos;
                 }},
                // The title line names the sutta (the demo's vagga) of the page shown.
                {[&frame, &c] {
                     View* view = ReadView(frame);
                     std::string title = ToStandardLetters(S(view->mainPanel->Title()->ToText()));
                     EXPECT_NE(title.find(c.path.back()), std::string::npos) << title;
                     Shot(std::string("contents-tree-opened-") + c.edition);
                 },
                 [] { return true; }},
            };
        });
    }
}

// A result of a search names the sutta of its page beside its volume and page.
TEST(ContentsTree, SearchResultsNameTheirSuttas) {
    if (!test::FullDataSet()) GTEST_SKIP() << "the demo set's pages hold no suttas";
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        presenter->ChooseEdition("pali");
        script.steps = {
            {[search] { test::SubmitSearch(search, "อานาปานสฺสติสุตฺตํ"); },
             [search] { return search->lastPage.find("href=\"p:") != std::string::npos; }},
            {[search] {
                 std::string text = S(search->results->ToText());
                 // The first result is the page where the Ānāpānassati sutta (MN 118) begins: its
                 // line names the sutta after volume 14, page 189.
                 const std::string line = "๑๔ หน้าที่ ๑๘๙ — ๘. อานาปานสฺสติสุตฺตํ";
                 EXPECT_NE(text.find(line), std::string::npos) << text.substr(0, 800);
                 Shot("results-with-suttas");
             },
             [] { return true; }},
        };
    });
}

}  // namespace
}  // namespace pv::ui::read
