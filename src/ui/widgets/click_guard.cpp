#include "ui/widgets/click_guard.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/settings.h>

namespace pv::ui {

namespace {

class SecondClickFilter : public wxEventFilter {
public:
    SecondClickFilter() { wxEvtHandler::AddFilter(this); }
    ~SecondClickFilter() override { wxEvtHandler::RemoveFilter(this); }
    SecondClickFilter(const SecondClickFilter&) = delete;
    SecondClickFilter& operator=(const SecondClickFilter&) = delete;

    void Arm(long clickTime) {
        int interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        if (interval <= 0) interval = 500;
        from_ = clickTime;
        until_ = clickTime + interval;
        armed_ = true;
    }
    void Disarm() { armed_ = false; }

    int FilterEvent(wxEvent& event) override {
        if (!armed_) return Event_Skip;
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_UP && type != wxEVT_LEFT_DCLICK) return Event_Skip;
        const long at = event.GetTimestamp();
        // The first click's own release, or a press after the interval: the guard is done.
        if (at <= from_) return Event_Skip;
        if (at > until_) {
            armed_ = false;
            return Event_Skip;
        }
        // Processed, not ignored: a native control (a list) must not act on it either.
        return Event_Processed;
    }

private:
    bool armed_ = false;
    long from_ = 0, until_ = 0;
};

}  // namespace

namespace {
// One filter for the run, made on first use (after the application object exists).
SecondClickFilter& Filter() {
    static SecondClickFilter filter;
    return filter;
}
}  // namespace

void SwallowTheSecondClick(long clickTime) { Filter().Arm(clickTime); }

void ForgetTheFirstClick() { Filter().Disarm(); }

}  // namespace pv::ui
