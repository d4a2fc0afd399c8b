// Work that a window waits for, run off the UI thread. A window keeps a WindowJobs; Start runs a
// piece of work on a worker and hands its outcome to the UI thread as a JobResult: the value, or
// a failure of a named kind. Nothing reaches the window once it has gone (the WindowJobs ended)
// or once the job was cancelled: the window can close mid-work. The workers are owned: by the
// WindowJobs itself (joined when it goes, after its jobs were cancelled), or by a longer-lived
// group for work that cannot be cut short (a network call), which that group joins at exit.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/threads/ui_post.h"
#include "core/threads/worker_group.h"

namespace pv {

// The failure of a job whose work raised an error. Windows that tell failures apart give Start
// a failure type of their own, made the same way (a static FromCurrentException called inside a
// catch block).
struct JobFailure {
    std::string message;  // what the error said; its type's name when it said nothing
    std::exception_ptr error;

    static JobFailure FromCurrentException();
};

// What a job gives its window: the value of the work, or its failure.
template <typename T, typename E = JobFailure>
class JobResult {
public:
    static JobResult Success(T value) { return JobResult(std::in_place_index<0>, std::move(value)); }
    static JobResult Failed(E failure) { return JobResult(std::in_place_index<1>, std::move(failure)); }

    bool Ok() const { return outcome_.index() == 0; }
    T& Value() { return std::get<0>(outcome_); }
    const T& Value() const { return std::get<0>(outcome_); }
    const E& Failure() const { return std::get<1>(outcome_); }

private:
    template <std::size_t I, typename V>
    JobResult(std::in_place_index_t<I> index, V&& value) : outcome_(index, std::forward<V>(value)) {}
    std::variant<T, E> outcome_;
};

// The value of work that returns nothing.
struct JobDone {};

// What the work sees of its job: whether it is still wanted, and a way to hand partial results
// (rows found so far) to the UI thread on the same terms as the result.
class JobContext {
public:
    JobContext(std::shared_ptr<const std::atomic<bool>> alive, std::shared_ptr<Request> request)
        : alive_(std::move(alive)), request_(std::move(request)) {}

    // The window went or the job was cancelled: the work should stop.
    bool Cancelled() const { return request_->Cancelled() || !alive_->load(); }
    const Request& Token() const { return *request_; }
    // Runs `call` on the UI thread if, by then, the window lives and the job was not cancelled.
    void Post(std::function<void()> call) const;

private:
    std::shared_ptr<const std::atomic<bool>> alive_;
    std::shared_ptr<Request> request_;
};

class WindowJobs {
public:
    // Jobs run on workers of this object's own, joined when it goes.
    WindowJobs();
    // Jobs run on `workers`, a group that outlives the window.
    explicit WindowJobs(WorkerGroup& workers);
    // Cancels every job (no outcome reaches the window from now on) and joins its own workers.
    ~WindowJobs();
    WindowJobs(const WindowJobs&) = delete;
    WindowJobs& operator=(const WindowJobs&) = delete;

    // Runs `work(JobContext&)` on a worker; its value or failure goes to `done` on the UI
    // thread, as a JobResult<value, Failure> (JobDone for work that returns nothing). Returns the
    // job's token, for the window to cancel that job alone.
    template <typename Failure = JobFailure, typename Work, typename Done>
    std::shared_ptr<Request> Start(Work work, Done done);

    // Cancels every job started so far.
    void CancelAll();
    // The window is going, its destruction deferred (a closed frame): from now on nothing
    // reaches it, as if this had gone.
    void End();
    // Jobs of this object whose work still runs.
    int Running() const { return running_->load(); }
    // `call` wrapped so that it does nothing once this has gone: for calls a service posts to
    // the UI thread on its own (a timer, a pairing session). Call the result on the UI thread.
    template <typename Call>
    auto Guard(Call call) const {
        return [alive = std::weak_ptr<const std::atomic<bool>>(alive_), call = std::move(call)](auto&&... args) {
            if (auto a = alive.lock(); a && a->load()) call(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<Request> NewRequest();
    void Launch(std::function<void()> job);

    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    std::vector<std::weak_ptr<Request>> requests_;
    std::unique_ptr<WorkerGroup> own_;
    WorkerGroup* workers_;
};

template <typename Failure, typename Work, typename Done>
std::shared_ptr<Request> WindowJobs::Start(Work work, Done done) {
    using Returned = std::invoke_result_t<Work&, JobContext&>;
    using Value = std::conditional_t<std::is_void_v<Returned>, JobDone, Returned>;
    using Result = JobResult<Value, Failure>;
    auto request = NewRequest();
    Launch([context = JobContext(alive_, request), work = std::move(work), done = std::move(done)]() mutable {
        std::optional<Result> result;
        try {
            if constexpr (std::is_void_v<Returned>) {
                work(context);
                result = Result::Success(JobDone{});
            } else {
                result = Result::Success(work(context));
            }
        } catch (...) {
            result = Result::Failed(Failure::FromCurrentException());
        }
        if (context.Cancelled()) return;
        // The outcome is moved into the call through a shared holder: std::function wants a
        // copyable call.
        auto outcome = std::make_shared<Result>(std::move(*result));
        context.Post([done = std::move(done), outcome]() mutable { done(std::move(*outcome)); });
    });
    return request;
}

}  // namespace pv
