// Search window timing: starts the application, chooses an edition, types keywords and presses
// Enter, and prints the time until the result page is shown. Needs a display. With a file name,
// saves a screenshot of the screen (ImageMagick's import) once the page is shown.
//   pothivan_search_window_bench [EDITION_POSITION] [KEYWORDS] [SCREENSHOT.png]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/timer.h>

#include "run/app.h"
#include "run/parent_frame.h"
#include "search/presenter.h"
#include "search/view.h"

int main(int argc, char** argv) {
    int position = argc > 1 ? std::atoi(argv[1]) : 1;
    std::string keywords = argc > 2 ? argv[2] : "ธมฺม";
    std::string shot = argc > 3 ? argv[3] : "";
    using Clock = std::chrono::steady_clock;
    pv::ui::StartOptions options;
    options.onShown = [&](pv::ui::ParentFrame& frame) {
        auto* view = dynamic_cast<pv::ui::search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<pv::ui::search::Presenter*>(frame.Presenter());
        view->TopBar->LanguagesComboBox->SetSelection(position);
        presenter->SelectLanguage(position);
        auto* box = view->TopBar->SearchCtrl;
        box->SetValue(wxString::FromUTF8(keywords));
        auto start = std::make_shared<Clock::time_point>(Clock::now());
        wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
        enter.SetEventObject(box);
        box->ProcessWindowEvent(enter);
        auto* timer = new wxTimer();
        timer->Bind(wxEVT_TIMER, [=, &frame](wxTimerEvent&) {
            bool shown = view->LastPage.find("<font color=\"blue\">") != std::string::npos ||
                         view->LastPage.find("<h2>") != std::string::npos;
            if (!shown) return;
            timer->Stop();
            view->Update();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - *start).count();
            std::printf("%s in edition position %d: %zu results, Enter to result page shown in %.0f ms\n",
                        keywords.c_str(), position, presenter->Model().Results.size(), ms);
            std::printf("status: [%s] [%s] [%s]\n", frame.StatusBar()->GetStatusText(0).utf8_string().c_str(),
                        frame.StatusBar()->GetStatusText(1).utf8_string().c_str(),
                        frame.StatusBar()->GetStatusText(2).utf8_string().c_str());
            if (!shot.empty()) {
                wxMilliSleep(300);
                wxYield();
                std::system(("import -window root " + shot).c_str());
            }
            frame.Close();
        });
        timer->Start(2);
    };
    char arg0[] = "pothivan";
    char* args[] = {arg0, nullptr};
    return pv::ui::RunPothivan(1, args, options);
}
