#pragma once

#include "data/connection.h"
#include "data/sql/databaseerror.h"
#include "data/worker.h"

#include <QPointer>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace b2b::data {

// What a request gave back: its value, the error it threw, or that it was
// cancelled.
template <typename Result> class Answer {
public:
    bool isCancelled() const { return m_cancelled; }
    bool failed() const { return m_error != nullptr; }

    // The value; rethrows the request's error. Only for an answer that was
    // not cancelled.
    Result &value()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

    // Written once, by the request on the session thread.
    template <typename... Args> void emplace(Args &&...args)
    {
        m_value.emplace(std::forward<Args>(args)...);
    }
    void setError(std::exception_ptr error) { m_error = std::move(error); }
    void setCancelled() { m_cancelled = true; }

private:
    std::optional<Result> m_value;
    std::exception_ptr m_error;
    bool m_cancelled = false;
};

// The value of a request that gives none.
using NoValue = std::monostate;

template <typename Job>
using RequestResult = std::conditional_t<std::is_void_v<std::invoke_result_t<Job, Connection &>>,
                                         NoValue, std::invoke_result_t<Job, Connection &>>;

template <typename Job>
void runRequestJob(Job &job, Connection &connection, Answer<RequestResult<Job>> &answer)
{
    if (connection.worker().cancelRequested()) {
        answer.setCancelled();
        return;
    }
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Job, Connection &>>) {
            job(connection);
            answer.emplace();
        } else {
            answer.emplace(job(connection));
        }
    } catch (const sql::CancelledError &) {
        answer.setCancelled();
    } catch (...) {
        // A request cancelled half-way may fail in its own words first.
        if (connection.worker().cancelRequested())
            answer.setCancelled();
        else
            answer.setError(std::current_exception());
    }
}

// Runs `job(connection)` on the connection's session thread and hands its
// answer to `onAnswer(Answer<R> &)` on the GUI thread, unless `context` has
// been destroyed meanwhile. The job gets plain values (captured by value)
// and gives plain values; it never touches a dataset or a widget. Returns
// the request's ticket, for Worker::cancel.
template <typename Job, typename OnAnswer>
Worker::Ticket request(Connection &connection, QObject *context, Job job, OnAnswer onAnswer)
{
    using Result = RequestResult<Job>;
    // Made here, on the GUI thread; the session thread only passes the
    // shared pointer on, and the context is looked at on the GUI thread alone.
    struct Parts {
        Job job;
        OnAnswer onAnswer;
        QPointer<QObject> context;
    };
    auto parts = std::make_shared<Parts>(Parts{std::move(job), std::move(onAnswer), context});
    auto answer = std::make_shared<Answer<Result>>();
    return connection.worker().post(
        [&connection, parts, answer] { runRequestJob(parts->job, connection, *answer); },
        [&connection, parts, answer] {
            connection.worker().deliver([parts, answer] {
                if (parts->context)
                    parts->onAnswer(*answer);
            });
        });
}

// The latest of a screen's requests of one kind: a new search makes the
// answer of the one before stale, a detail answer is stale once the master
// row has moved on. Lives on the GUI thread.
class RequestGate {
public:
    using Ticket = quint64;
    // Makes every answer taken before stale and returns the new ticket.
    Ticket next() { return ++m_latest; }
    // Makes every answer stale (the dealer cancelled, the screen was reset).
    void invalidate() { ++m_latest; }
    bool isLatest(Ticket ticket) const { return ticket == m_latest; }

private:
    Ticket m_latest = 0;
};

} // namespace b2b::data
