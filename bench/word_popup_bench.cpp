// Word pop-up timing: starts the application, opens a page of the Thai-script Pali edition and
// clicks words of it one after another as a reader would; prints the time from the click to the
// pop-up shown and painted (target 50 ms), beside the look-up alone. Needs a display and
// dpd.sqlite in the data folder. With a file name, saves a screenshot (ImageMagick's import) with
// the pop-up of a word open.
//   pothivan_word_popup_bench [VOLUME PAGE] [SCREENSHOT.png]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/read/word_popup.h"
#include "ui/run/app.h"
#include "ui/run/parent_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Points of the body over the middle of distinct words, top to bottom.
std::vector<wxPoint> WordPoints(wxRichTextCtrl* body, std::size_t most) {
    const std::wstring wide = body->GetValue().ToStdWstring();
    const std::u32string text(wide.begin(), wide.end());
    std::vector<wxPoint> points;
    long lastWord = -1;
    const wxSize size = body->GetClientSize();
    for (int y = 4; y < size.y && points.size() < most; y += body->GetCharHeight())
        for (int x = 4; x < size.x && points.size() < most; x += 40) {
            long at = -1;
            if (body->HitTest(wxPoint(x, y), &at) != wxTE_HT_ON_TEXT) continue;
            auto [begin, end] = pv::ui::read::WordAround(text, at);
            if (end - begin < 3 || begin == lastWord) continue;
            lastWord = begin;
            points.push_back(wxPoint(x, y));
        }
    return points;
}

}  // namespace

int main(int argc, char** argv) {
    int volume = argc > 2 ? std::atoi(argv[1]) : 1, page = argc > 2 ? std::atoi(argv[2]) : 1;
    std::string shot = argc == 2 ? argv[1] : argc > 3 ? argv[3] : "";
    pv::ui::StartOptions options;
    options.onShown = [&](pv::ui::ParentFrame& frame) {
        auto* later = new wxTimer();
        later->Bind(wxEVT_TIMER, [&, later](wxTimerEvent&) {
            later->Stop();
            if (!pv::ui::read::SharedWordLookup().Problem().empty()) {
                std::fprintf(stderr, "%s\n", pv::ui::read::SharedWordLookup().Problem().c_str());
                frame.Close();
                return;
            }
            auto window = frame.Read({.code = "pali", .volume = volume, .page = page});
            auto* presenter = dynamic_cast<pv::ui::read::Presenter*>(window.get());
            auto* view = presenter ? dynamic_cast<pv::ui::read::View*>(&presenter->View()) : nullptr;
            if (!view) {
                std::fprintf(stderr, "no reading window\n");
                frame.Close();
                return;
            }
            view->MainPanel->LayOutBody();
            wxRichTextCtrl* body = view->MainPanel->Body();
            body->SetFocus();
            auto points = WordPoints(body, 40);
            std::vector<double> shown, lookups;
            pv::ui::read::WordPopup* popup = nullptr;
            for (const auto& point : points) {
                auto start = Clock::now();
                wxMouseEvent up(wxEVT_LEFT_UP);
                up.SetPosition(point);
                up.SetEventObject(body);
                body->ProcessWindowEvent(up);
                popup =
                    dynamic_cast<pv::ui::read::WordPopup*>(wxWindow::FindWindowByName(pv::ui::read::WORD_POPUP_NAME));
                if (!popup || !popup->IsShown()) continue;
                popup->Update();
                shown.push_back(Ms(start, Clock::now()));
            }
            // The look-up alone, for comparison.
            for (int i = 0; i < 5 && !points.empty(); ++i) {
                auto start = Clock::now();
                pv::ui::read::SharedWordLookup().LookUp("ธมฺมสฺส");
                lookups.push_back(Ms(start, Clock::now()));
            }
            if (shown.size() < 2) {
                std::fprintf(stderr, "no pop-up shown (%zu words clicked)\n", points.size());
            } else {
                // The first click also opens dpd.sqlite and makes the pop-up's window.
                const double first = shown.front();
                shown.erase(shown.begin());
                std::sort(shown.begin(), shown.end());
                std::sort(lookups.begin(), lookups.end());
                std::printf(
                    "pali volume %d page %d: %zu words clicked; click to pop-up painted median %.1f ms "
                    "(best %.1f, worst %.1f; target 50 ms); the first click %.1f ms; the look-up alone "
                    "%.3f ms\n",
                    volume, page, shown.size() + 1, shown[shown.size() / 2], shown.front(), shown.back(), first,
                    lookups[lookups.size() / 2]);
            }
            // Once the window has settled, the pop-up of the third word stays open for the screenshot.
            auto* click = new wxTimer();
            click->Bind(wxEVT_TIMER, [=, &frame](wxTimerEvent&) {
                click->Stop();
                if (points.size() > 2) {
                    wxMouseEvent up(wxEVT_LEFT_UP);
                    up.SetPosition(points[2]);
                    up.SetEventObject(body);
                    body->ProcessWindowEvent(up);
                }
                auto* timer = new wxTimer();
                timer->Bind(wxEVT_TIMER, [=, &frame](wxTimerEvent&) {
                    timer->Stop();
                    if (!shot.empty()) std::system(("import -window root " + shot).c_str());
                    frame.Close();
                });
                timer->StartOnce(800);
            });
            // Closed first (Escape), as a reader would before clicking the next word.
            wxKeyEvent escape(wxEVT_KEY_DOWN);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(body);
            body->ProcessWindowEvent(escape);
            click->StartOnce(500);
        });
        later->StartOnce(300);
    };
    char arg0[] = "pothivan";
    char* args[] = {arg0, nullptr};
    return pv::ui::RunPothivan(1, args, options);
}
