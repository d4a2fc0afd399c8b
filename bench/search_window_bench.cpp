// Search window timing: starts the application, chooses an edition, and after the start's own
// deferred steps types keywords and presses Enter several times, printing the time until result
// page 1 is set and until it is painted; then the parts of that path on their own: the search
// worker, the HTML of result page 1, its layout in the result view (SetPage) and its paint.
// Needs a display. With a file name, saves a screenshot of the screen (ImageMagick's import)
// once the page is shown.
//   pothivan_search_window_bench [EDITION_POSITION] [KEYWORDS] [SCREENSHOT.png]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "app/app.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
template <typename F>
double MedianOf(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        f();
        times.push_back(Ms(t0, Clock::now()));
    }
    return Median(times);
}
constexpr int ROUNDS = 7;
}  // namespace

int main(int argc, char** argv) {
    int position = argc > 1 ? std::atoi(argv[1]) : 1;
    std::string keywords = argc > 2 ? argv[2] : "ธมฺม";
    std::string shot = argc > 3 ? argv[3] : "";
    pv::ui::StartOptions options;
    // The user's last session would reset the edition and the search box once the window is up.
    options.restoreSession = false;
    options.automaticPatchCheck = false;
    options.onShown = [&](pv::ui::ParentFrame& frame) {
        auto* view = dynamic_cast<pv::ui::search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<pv::ui::search::Presenter*>(frame.Presenter());
        view->topBar->languagesComboBox->SetSelection(position);
        presenter->SelectLanguage(position);
        auto* box = view->topBar->searchCtrl;
        box->SetValue(wxString::FromUTF8(keywords));
        struct Rounds {
            int done = 0;
            Clock::time_point start;
            std::vector<double> set, painted;
        };
        auto rounds = std::make_shared<Rounds>();
        auto enter = [=] {
            view->SetPage("");  // the page of the previous round is gone
            rounds->start = Clock::now();
            wxCommandEvent event(wxEVT_TEXT_ENTER, box->GetId());
            event.SetEventObject(box);
            box->ProcessWindowEvent(event);
        };
        auto* timer = new wxTimer();
        timer->Bind(wxEVT_TIMER, [=, &frame](wxTimerEvent&) {
            // Result page 1 (its entries link to their pages), or the page saying nothing was found.
            bool shown = view->lastPage.find("href=\"p:") != std::string::npos ||
                         view->lastPage.find("<h2>") != std::string::npos;
            if (!shown) return;
            auto set = Clock::now();
            view->Update();
            rounds->set.push_back(Ms(rounds->start, set));
            rounds->painted.push_back(Ms(rounds->start, Clock::now()));
            if (++rounds->done < ROUNDS) {
                enter();
                return;
            }
            timer->Stop();
            auto& model = presenter->Model();
            std::printf(
                "%s in edition position %d: %zu results; Enter to result page 1 set: first %.0f ms, median "
                "%.0f ms; painted: first %.0f ms, median %.0f ms (%d rounds)\n",
                keywords.c_str(), position, model.results.size(), rounds->set.front(), Median(rounds->set),
                rounds->painted.front(), Median(rounds->painted), ROUNDS);
            std::printf("status: [%s] [%s] [%s]\n", frame.StatusBar()->GetStatusText(0).utf8_string().c_str(),
                        frame.StatusBar()->GetStatusText(1).utf8_string().c_str(),
                        frame.StatusBar()->GetStatusText(2).utf8_string().c_str());
            // The parts, each on its own (medians of 5).
            auto worker = model.MakeWorker(keywords, false);
            double search = MedianOf(5, [&] { worker->Run(); });
            std::string html;
            double make = MedianOf(5, [&] { html = model.MakeHtmlResults(1); });
            double layout = MedianOf(5, [&] { view->SetPage(html); });
            double paint = MedianOf(5, [&] {
                view->results->Refresh();
                view->results->Update();
            });
            std::printf(
                "parts: search worker %.1f ms, result page HTML %.1f ms (%zu bytes), SetPage %.1f ms, paint %.1f "
                "ms\n",
                search, make, html.size(), layout, paint);
            if (!shot.empty()) {
                wxMilliSleep(300);
                wxYield();
                std::system(("import -window root " + shot).c_str());
            }
            frame.Close();
        });
        // After the start's own deferred steps and the first paint of the window.
        auto* later = new wxTimer();
        later->Bind(wxEVT_TIMER, [=](wxTimerEvent&) {
            later->Stop();
            enter();
            timer->Start(1);
        });
        later->StartOnce(300);
    };
    char arg0[] = "pothivan";
    char* args[] = {arg0, nullptr};
    return pv::ui::RunPothivan(1, args, options);
}
