/*
 * Runs posted jobs one at a time on a thread the constructor starts. All shared state (queue,
 * running ticket, cancel flags, stop flag) sits under one mutex, and one condition variable wakes
 * both the job loop and pause(). A job cancelled while waiting goes into m_cancelledWaiting, which
 * runJobs() turns into m_runningCancelled when it dequeues the job. A job cancelled while running
 * gets the flag set and the interrupter called. stop() must end the thread before the QThread is
 * deleted, and the destructor calls it first.
 */
#include "worker.h"

#include <QThread>
#include <algorithm>

namespace b2b::data {

Worker::Worker(QObject *parent)
    : QObject(parent)
{
    // The thread starts only in the body, after every member is initialised, since runJobs() locks
    // m_lock and waits on m_wake at once.
    m_thread = QThread::create([this] { runJobs(); });
    m_thread->setObjectName(QStringLiteral("session"));
    m_thread->start();
}

Worker::~Worker()
{
    stop();
    delete m_thread;
}

void Worker::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopping)
            return;
        m_stopping = true;
        // Dropped jobs never run, and neither do their finished callbacks.
        m_queue.clear();
        if (m_running != 0) {
            m_runningCancelled = true;
            if (m_interrupter)
                m_interrupter();
        }
    }
    m_wake.notify_all();
    // Waits for the running job and its finished callback to end; runJobs() then sees m_stopping
    // and returns.
    m_thread->wait();
}

Worker::Ticket Worker::post(std::function<void()> job, std::function<void()> finished)
{
    Ticket ticket = 0;
    {
        std::lock_guard lock(m_lock);
        // A ticket is handed out even after stop, so callers always get a nonzero number, though
        // that job never runs.
        ticket = ++m_lastTicket;
        if (m_stopping)
            return ticket;
        m_queue.push_back({ticket, std::move(job), std::move(finished)});
    }
    m_wake.notify_all();
    return ticket;
}

void Worker::deliver(std::function<void()> answer)
{
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

bool Worker::onSessionThread() const
{
    return QThread::currentThread() == m_thread;
}

bool Worker::isStopped() const
{
    std::lock_guard lock(m_lock);
    return m_stopping;
}

bool Worker::isBusy() const
{
    std::lock_guard lock(m_lock);
    return m_running != 0 || !m_queue.empty();
}

Worker::Ticket Worker::running() const
{
    std::lock_guard lock(m_lock);
    return m_running;
}

bool Worker::cancel(Ticket ticket)
{
    std::lock_guard lock(m_lock);
    // Ticket 0 never matches a running job, since m_running is 0 when idle.
    if (ticket != 0 && ticket == m_running) {
        if (m_runningUncancellable)
            return false;
        if (!m_runningCancelled && m_interrupter)
            m_interrupter();
        m_runningCancelled = true;
        m_wake.notify_all(); // ends a pause
        return true;
    }
    // A waiting job stays queued and still runs; runJobs() sets m_runningCancelled for it, so the
    // job can see cancelRequested() and answer accordingly.
    const bool waiting = std::any_of(m_queue.cbegin(), m_queue.cend(),
                                     [ticket](const Job &job) { return job.ticket == ticket; });
    if (waiting)
        m_cancelledWaiting.push_back(ticket);
    return waiting;
}

void Worker::setInterrupter(std::function<void()> interrupter)
{
    std::lock_guard lock(m_lock);
    m_interrupter = std::move(interrupter);
}

bool Worker::cancelRequested() const
{
    std::lock_guard lock(m_lock);
    return m_runningCancelled;
}

bool Worker::markUncancellable()
{
    std::lock_guard lock(m_lock);
    if (m_runningCancelled)
        return false;
    m_runningUncancellable = true;
    return true;
}

bool Worker::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_lock);
    // wait_for with a predicate returns true when stop or cancel woke it, so pause() gives false
    // then, and true after the full duration.
    return !m_wake.wait_for(lock, duration, [this] { return m_stopping || m_runningCancelled; });
}

void Worker::runJobs()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = job.ticket;
        const auto cancelled =
            std::find(m_cancelledWaiting.begin(), m_cancelledWaiting.end(), job.ticket);
        m_runningCancelled = cancelled != m_cancelledWaiting.end();
        if (m_runningCancelled)
            m_cancelledWaiting.erase(cancelled);
        m_runningUncancellable = false;
        // The lock is released during the job so that cancel(), post() and the queries can run
        // meanwhile.
        lock.unlock();
        job.run();
        // The job's captures end here, on the session thread, before the
        // request counts as finished.
        job.run = nullptr;
        lock.lock();
        m_running = 0;
        if (job.finished) {
            lock.unlock();
            job.finished();
            job.finished = nullptr;
            lock.lock();
        }
    }
}

} // namespace b2b::data
