// Word pop-up timing: starts the application, opens a page of the Thai-script Pali edition and
// clicks words of it one after another as a reader would; prints the time from the click to the
// pop-up shown and painted (target 50 ms), beside the look-up alone: first with click events
// handed to the page, then with real clicks (the pointer moved and pressed through the display's
// test extension, as a hand would), from the button's release sent to the pop-up's page painted. Needs a display and
// dpd.sqlite in the data folder. With a file name, saves a screenshot (ImageMagick's import) with
// the pop-up of a word open.
//   pothivan_word_popup_bench [VOLUME PAGE] [SCREENSHOT.png]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/eventfilter.h>
#include <wx/html/htmlwin.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/app.h"
#include "ui/dict/word_definitions.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/read/word_popup.h"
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

// Escape on the page, which closes its pop-up.
void PressEscape(wxWindow* body) {
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(body);
    body->ProcessWindowEvent(escape);
}

// The time from a real click sent to the first paint of the pop-up's page after it.
class PaintWatch : public wxEventFilter {
public:
    PaintWatch() { wxEvtHandler::AddFilter(this); }
    ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
    void Start() {
        sent_ = Clock::now();
        waiting_ = true;
    }
    bool Waiting() const { return waiting_; }
    double Since() const { return Ms(sent_, Clock::now()); }
    void Give() { waiting_ = false; }
    std::vector<double> times;
    int missing = 0;
    int FilterEvent(wxEvent& event) override {
        if (!waiting_ || event.GetEventType() != wxEVT_PAINT) return Event_Skip;
        auto* html = dynamic_cast<wxHtmlWindow*>(event.GetEventObject());
        wxWindow* top = html ? wxGetTopLevelParent(html) : nullptr;
        if (top && top->GetName() == pv::ui::read::WORD_POPUP_NAME) {
            times.push_back(Ms(sent_, Clock::now()));
            waiting_ = false;
        }
        return Event_Skip;
    }

private:
    Clock::time_point sent_;
    bool waiting_ = false;
};

void PrintTimes(const char* what, std::vector<double> times) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    std::printf("%s: %zu words, median %.1f ms (best %.1f, worst %.1f; target 50 ms)\n", what, times.size(),
                times[times.size() / 2], times.front(), times.back());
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
            if (!pv::ui::dict::SharedWordLookup().Problem().empty()) {
                std::fprintf(stderr, "%s\n", pv::ui::dict::SharedWordLookup().Problem().c_str());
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
            view->mainPanel->LayOutBody();
            wxRichTextCtrl* body = view->mainPanel->Body();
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
                pv::ui::dict::SharedWordLookup().LookUp("ธมฺมสฺส");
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
            // Real clicks, one word at a time: the pop-up closed, the pointer moved over the word,
            // then pressed; the next word once the pop-up has painted (or a second has passed).
            auto* watch = new PaintWatch();
            auto* real = new wxTimer();
            auto step = std::make_shared<std::size_t>(0);
            auto after = [=, &frame]() {
                PrintTimes("real clicks, release sent to pop-up painted", watch->times);
                if (watch->missing)
                    std::printf("real clicks with no pop-up painted within a second: %d\n", watch->missing);
                delete watch;
                // Once the window has settled, the pop-up of the third word stays open for the
                // screenshot.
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
                // Closed first, as a reader would before clicking the next word.
                PressEscape(body);
                click->StartOnce(500);
            };
            const std::size_t realWords = std::min<std::size_t>(points.size(), 20);
            real->Bind(wxEVT_TIMER, [=](wxTimerEvent&) {
                if (watch->Waiting()) {
                    if (watch->Since() < 1000) return;
                    watch->Give();  // no paint within a second: counted as missing
                    ++watch->missing;
                }
                const std::size_t word = *step / 3;
                if (word >= realWords) {
                    real->Stop();
                    after();
                    return;
                }
                wxUIActionSimulator sim;
                if (*step % 3 == 0) {
                    PressEscape(body);
                    sim.MouseMove(body->ClientToScreen(points[word]));
                } else if (*step % 3 == 1) {
                    sim.MouseDown();
                } else {
                    // The click is the release: the pop-up opens on it.
                    watch->Start();
                    sim.MouseUp();
                }
                ++*step;
            });
            // A press held 150 ms, as a hand holds it, and clicks further apart than a double click.
            real->Start(150);
        });
        later->StartOnce(300);
    };
    char arg0[] = "pothivan";
    char* args[] = {arg0, nullptr};
    return pv::ui::RunPothivan(1, args, options);
}
