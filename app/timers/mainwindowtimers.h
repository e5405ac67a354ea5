#pragma once

#include "app/timers/basketcounter.h"
#include "app/timers/replywatcher.h"

#include <QObject>
#include <QTimer>

namespace b2b::data {
class TDM;
}

namespace b2b::shell {
class TB2BMain;
}

namespace b2b::timers {

// The main window's timers. They run on the user-interface thread between
// window messages; an error inside a tick ends that tick and reaches the
// program's general error report.
//
// - basket counter refresh: one shot a second after a request, so that the
//   requests of one second give one query;
// - ads rebuild: signalled a second after start, then every 15 minutes;
//   the rebuild starts the ads scroll on the window's frame clock;
// - ticker refresh and reply poll: started by the main window's first show.
//
// A tick that comes while the session thread runs a request (an action's,
// which may hold a transaction) is skipped and the timer comes round again:
// its query would only wait behind the action, and ticks would pile up.
class MainWindowTimers : public QObject {
    Q_OBJECT
public:
    MainWindowTimers(data::TDM &dm, shell::TB2BMain &window, QObject *parent = nullptr);

    // Counts the basket lines into the main window's basket state about a
    // second from now.
    void requestBasketCounterRefresh();

    // The main window's first show (after login; connected on creation):
    // remembers the number of answered feedback messages and starts the
    // reply poll (a failure is ignored and leaves the poll off), and starts
    // the ticker refresh.
    void mainWindowShown();

    // The work of one tick of each timer.
    void refreshBasketCounter();
    void rebuildAds();
    void refreshTicker();
    void pollReplies();

    const QTimer &basketCounterTimer() const { return m_basketCounter; }
    const QTimer &adsRebuildTimer() const { return m_adsRebuild; }
    const QTimer &tickerTimer() const { return m_ticker; }
    const QTimer &replyPollTimer() const { return m_replyPoll; }
    int knownReplyCount() const { return m_replies.knownCount(); }

Q_SIGNALS:
    // Time to build the ads column anew.
    void adsRebuildDue();
    // The dealer clicked the alert about a new answer.
    void replyAlertClicked();

private:
    void showReplyAlert();
    bool sessionBusy() const;

    data::TDM &m_dm;
    shell::TB2BMain &m_window;
    BasketCounter m_basket;
    ReplyWatcher m_replies;
    QTimer m_basketCounter;
    QTimer m_adsRebuild;
    QTimer m_ticker;
    QTimer m_replyPoll;
};

} // namespace b2b::timers
