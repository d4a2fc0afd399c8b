#include "core/threads/window_jobs.h"

#include <algorithm>
#include <typeinfo>

namespace pv {

JobFailure JobFailure::FromCurrentException() {
    JobFailure failure{"", std::current_exception()};
    try {
        throw;
    } catch (const std::exception& e) {
        failure.message = e.what();
        if (failure.message.empty()) failure.message = typeid(e).name();
    } catch (...) {
        failure.message = "unknown failure";
    }
    return failure;
}

void JobContext::Post(std::function<void()> call) const {
    PostToUiThread([alive = alive_, request = request_, call = std::move(call)] {
        // Checked here, on the UI thread, where the window goes: a window alive now stays alive
        // for the whole call.
        if (alive->load() && !request->Cancelled()) call();
    });
}

WindowJobs::WindowJobs() : own_(std::make_unique<WorkerGroup>()), workers_(own_.get()) {}

WindowJobs::WindowJobs(WorkerGroup& workers) : workers_(&workers) {}

WindowJobs::~WindowJobs() {
    End();
    own_.reset();  // joins this object's workers, which stop soon now
}

void WindowJobs::End() {
    alive_->store(false);
    CancelAll();
}

void WindowJobs::CancelAll() {
    for (auto& weak : requests_)
        if (auto request = weak.lock()) request->Cancel();
    requests_.clear();
}

std::shared_ptr<Request> WindowJobs::NewRequest() {
    std::erase_if(requests_, [](const std::weak_ptr<Request>& weak) { return weak.expired(); });
    auto request = std::make_shared<Request>();
    requests_.push_back(request);
    return request;
}

void WindowJobs::Launch(std::function<void()> job) {
    running_->fetch_add(1);
    // The count is held by the job, not by this object: a shared group may run it after this
    // has gone.
    workers_->Start([running = running_, job = std::move(job)] {
        struct Ended {
            std::atomic<int>& count;
            ~Ended() { count.fetch_sub(1); }
        } ended{*running};
        job();
    });
}

}  // namespace pv
