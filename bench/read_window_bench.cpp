// Reading window timing: starts the application, finds a page of an edition with at least 100
// hits of a term, and prints the time of opening it in a reading window's main panel (text set,
// formatted, keywords and items highlighted), and of painting it, against the same page's text
// alone laid out in a plain rich text control (the reference), runs alternating. Needs a display.
// With a file name, saves a screenshot (ImageMagick's import) of the window with a compare panel beside it.
//   pothivan_read_window_bench [EDITION] [TERM] [COMPARE_EDITION] [SCREENSHOT.png]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/timer.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/read/model.h"
#include "core/utils/utf8.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"

namespace {
int CountHits(const std::u32string& text, const std::u32string& term) {
    int n = 0;
    for (auto at = text.find(term); at != std::u32string::npos; at = text.find(term, at + 1)) ++n;
    return n;
}
}  // namespace

int main(int argc, char** argv) {
    std::string code = argc > 1 ? argv[1] : "pali";
    std::string term = argc > 2 ? argv[2] : "ติ";
    std::string compare = argc > 3 ? argv[3] : "thai";
    std::string shot = argc > 4 ? argv[4] : "";
    using Clock = std::chrono::steady_clock;
    pv::ui::StartOptions options;
    // Not the user's last session: the reading tabs it would reopen are no part of the figure.
    options.restoreSession = false;
    options.automaticPatchCheck = false;
    options.onShown = [&](pv::ui::ParentFrame& frame) {
        // After the start's own deferred steps (the search box takes the focus once shown).
        auto* later = new wxTimer();
        later->Bind(wxEVT_TIMER, [&, later](wxTimerEvent&) {
            later->Stop();
            // The page of volume 1 with the fewest hits that are at least 100 (else the most hits).
            pv::read::Model model(code);
            std::u32string needle = pv::ToU32(model.ConvertSpecialCharacters(term));
            int best = 0, bestHits = 0;
            for (int page = 1; page <= model.GetTotalPages(1); ++page) {
                int hits = CountHits(pv::ToU32(model.GetPage(1, page)), needle);
                bool better = bestHits < 100 ? hits > bestHits : (hits >= 100 && hits < bestHits);
                if (best == 0 || better) best = page, bestHits = hits;
            }
            auto window = frame.Read({.code = code, .volume = 1, .page = best, .highlight = true, .keywords = term});
            auto* presenter = dynamic_cast<pv::ui::read::Presenter*>(window.get());
            if (!presenter) {
                std::fprintf(stderr, "no reading window\n");
                frame.Close();
                return;
            }
            auto* view = dynamic_cast<pv::ui::read::View*>(&presenter->View());
            // The reference: the same page's text alone, set into a plain rich text control of the
            // body's size in a frame of its own and laid out (the toolkit's own cost for the text).
            auto* plainFrame = new wxFrame(nullptr, wxID_ANY, "reference", wxDefaultPosition, frame.GetSize());
            auto* plain = new wxRichTextCtrl(plainFrame, wxID_ANY, "", wxDefaultPosition,
                                             view->mainPanel->Body()->GetSize(), wxRE_MULTILINE | wxRE_READONLY);
            plain->SetFont(view->mainPanel->Body()->GetFont());
            plainFrame->Show();
            const wxString before = wxString::FromUTF8(model.GetPage(1, std::max(1, best - 1)));
            const wxString text = wxString::FromUTF8(model.GetPage(1, best));
            std::vector<double> open, paint, reference;
            for (int i = 0; i < 21; ++i) {
                int page = i % 2 ? best : std::max(1, best - 1);  // alternate, so the panel changes every time
                auto start = Clock::now();
                presenter->OpenBook(1, page, {.focus = false});
                view->mainPanel->LayOutBody();
                auto opened = Clock::now();
                view->mainPanel->Body()->Update();
                auto painted = Clock::now();
                auto plainStart = Clock::now();
                plain->SetValue(page == best ? text : before);
                plain->LayoutContent();
                auto plainDone = Clock::now();
                if (page != best) continue;
                open.push_back(std::chrono::duration<double, std::milli>(opened - start).count());
                paint.push_back(std::chrono::duration<double, std::milli>(painted - opened).count());
                reference.push_back(std::chrono::duration<double, std::milli>(plainDone - plainStart).count());
            }
            plainFrame->Destroy();
            std::sort(open.begin(), open.end());
            std::sort(paint.begin(), paint.end());
            std::sort(reference.begin(), reference.end());
            const double median = open[open.size() / 2], plainMedian = reference[reference.size() / 2];
            std::printf(
                "%s volume 1 page %d, %d hits of %s: OpenBook median %.1f ms (best %.1f, worst %.1f; target 20 ms); "
                "paint median %.1f ms\n",
                code.c_str(), best, bestHits, term.c_str(), median, open.front(), open.back(), paint[paint.size() / 2]);
            std::printf("the page's text alone in a plain rich text control, laid out: median %.1f ms; ratio %.2f\n",
                        plainMedian, median / plainMedian);
            if (!compare.empty() && compare != "-") {
                view->answerChoice = [](const std::vector<std::string>&) { return std::optional<int>(0); };
                presenter->CompareTo(pv::Cat().ComparePositionOfCode(compare));
            }
            auto* timer = new wxTimer();
            timer->Bind(wxEVT_TIMER, [=, &frame](wxTimerEvent&) {
                timer->Stop();
                if (!shot.empty()) std::system(("import -window root " + shot).c_str());
                frame.Close();
            });
            timer->StartOnce(800);
        });
        later->StartOnce(300);
    };
    char arg0[] = "pothivan";
    char* args[] = {arg0, nullptr};
    return pv::ui::RunPothivan(1, args, options);
}
