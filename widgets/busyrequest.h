#pragma once

#include "core/dialogs/dialogservice.h"
#include "data/request.h"
#include "widgets/busystate.h"

#include <QString>
#include <functional>

namespace b2b::widgets {

// How a screen waits for one of its requests.
struct BusyWait {
    QString text; // BusyState::queryingText(), sendingText()
    // Runs on "İptal"; without one no "İptal" is offered.
    std::function<void()> cancel{};
    // With a gate, only the latest request's answer is taken: one that a
    // later request or a cancel made stale is dropped whole, and the busy
    // state stays with whoever made it stale.
    data::RequestGate *gate = nullptr;
    // Runs in place of the answer's handler when the request was cancelled.
    std::function<void()> cancelled{};
};

// The pattern of every screen's request: `busy` begins at once, `job` runs
// on the session thread (data::request), and its answer ends the busy state
// and goes to `onAnswer(Answer<R> &)` on the GUI thread, unless it was
// cancelled (then it is dropped) or `context` is gone. `busy` lives as long
// as `context` (a part of that screen). Returns the ticket, for
// Worker::cancel.
template <typename Job, typename OnAnswer>
data::Worker::Ticket requestWhileBusy(BusyState &busy, BusyWait wait, data::Connection &connection,
                                      QObject *context, Job job, OnAnswer onAnswer)
{
    const data::RequestGate::Ticket ticket = wait.gate ? wait.gate->next() : 0;
    busy.begin(wait.text, std::move(wait.cancel));
    return data::request(
        connection, context, std::move(job),
        [&busy, gate = wait.gate, ticket, cancelled = std::move(wait.cancelled),
         onAnswer = std::move(onAnswer)](data::Answer<data::RequestResult<Job>> &answer) {
            if (gate && !gate->isLatest(ticket))
                return;
            busy.end();
            if (!answer.isCancelled())
                onAnswer(answer);
            else if (cancelled)
                cancelled();
        });
}

// The question an action asks between two of its requests ("Onay"): the
// screen is usable again behind it, and a Yes begins `busy` again with
// `text` for the request that follows.
inline std::function<bool(const QString &)> askBetweenRequests(BusyState &busy, QString text)
{
    return [&busy, text = std::move(text)](const QString &question) {
        busy.end();
        const bool yes = dialogs::dialogs().ask(QStringLiteral("Onay"), question,
                                                dialogs::MessageIcon::Question);
        if (yes)
            busy.begin(text);
        return yes;
    };
}

} // namespace b2b::widgets
