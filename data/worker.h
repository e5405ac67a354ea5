#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <type_traits>

class QThread;

namespace b2b::data {

// The session thread of a connection: runs requests one at a time, in the
// order they were posted, on a thread of its own, so that the thread that
// paints the window never waits on the network (docs/architecture.md,
// "Threads"). The object itself lives on the thread that made it (the GUI
// thread); answers travel back to it by queued calls.
class Worker : public QObject {
    Q_OBJECT

public:
    // Names one posted request; 0 names none.
    using Ticket = quint64;

    explicit Worker(QObject *parent = nullptr);
    ~Worker() override;

    // Stops for good: the running request is cancelled and waited for,
    // queued ones never run. Later posts never run either.
    void stop();

    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Queues `job` to run on the session thread, and `finished` after it,
    // once the request no longer counts as running: what a waiting caller is
    // told then sees isBusy() false. Neither may throw (data::request
    // catches for its jobs).
    Ticket post(std::function<void()> job, std::function<void()> finished = {});

    // Runs `job` on the session thread after what is queued and waits for
    // it, passing on what it returns or throws; runs it at once when called
    // there, or after stop(). A plain blocking wait, no event loop: the caller is code that
    // was written to run in one piece.
    template <typename Job> std::invoke_result_t<Job> call(Job &&job)
    {
        if (onSessionThread() || isStopped())
            return job();
        using Result = std::invoke_result_t<Job>;
        std::packaged_task<Result()> task(std::forward<Job>(job));
        std::future<Result> result = task.get_future();
        std::promise<void> finished;
        std::future<void> done = finished.get_future();
        post([&task] { task(); }, [&finished] { finished.set_value(); });
        done.wait();
        return result.get();
    }

    // Hands `answer` to the thread this object lives on (the GUI thread).
    void deliver(std::function<void()> answer);

    bool onSessionThread() const;
    bool isStopped() const;

    // A request is running or waiting. Its answer, or the return of call(),
    // comes after it has finished.
    bool isBusy() const;
    // The request running now; 0 when none runs.
    Ticket running() const;

    // Cancels a request: one still waiting never runs (its job still gets to
    // see cancelRequested() and says so); the running one is marked and the
    // interrupter is called. False when the request has finished, or has
    // passed the point where it may be cancelled (see markUncancellable()).
    bool cancel(Ticket ticket);

    // Called with the worker's lock held when the running request is
    // cancelled, from the cancelling thread: it must only wake the session
    // (sql::Backend::interrupt()).
    void setInterrupter(std::function<void()> interrupter);

    // --- for the running request, on the session thread ----------------------
    bool cancelRequested() const;
    // From now on the running request can no longer be cancelled (its commit
    // is about to go out). False when it was cancelled already.
    bool markUncancellable();
    // Waits `duration`, unless the worker stops or the running request is
    // cancelled first; false then.
    bool pause(std::chrono::milliseconds duration);

private:
    struct Job {
        Ticket ticket;
        std::function<void()> run;
        std::function<void()> finished;
    };

    void runJobs();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    Ticket m_lastTicket = 0;
    Ticket m_running = 0;
    bool m_runningCancelled = false;
    bool m_runningUncancellable = false;
    bool m_stopping = false;
    // Tickets cancelled while they waited.
    std::vector<Ticket> m_cancelledWaiting;
    std::function<void()> m_interrupter;
    QThread *m_thread = nullptr;
};

} // namespace b2b::data
