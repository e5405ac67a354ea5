#pragma once

#include "data/dataset.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::account {

// The dealer's suggestions and complaints in B2B_ONERI_SIKAYET: the list of
// its own messages with the supplier's answers, re-read every minute while
// the list is shown, and the writing of a new message.
//
// A customer's messages are the rows of its ID and of its present title
// (CARI.ADI); the main window's reply alert counts by the same two values.
//
// Reading and writing are requests for the session thread (docs/
// architecture.md, "Threads"): the list takes each request here on the GUI
// thread, runs it, and hands the rows it gave back to showRows().
class Feedback : public QObject {
    Q_OBJECT

public:
    static constexpr int kRefreshInterval = 60000;
    // The least a message says, in characters the dealer sees, blanks
    // around it not counted; and the columns' widths in the ERP table:
    // longer texts are refused before anything is written rather than cut
    // or failing in the database.
    static constexpr int kMinimumSubject = 5;
    static constexpr int kMaximumSubject = 200;
    static constexpr int kMinimumText = 20;
    static constexpr int kMaximumText = 500;

    explicit Feedback(data::TDM &dm, QObject *parent = nullptr);

    data::Query &dataset() { return m_messages; }
    const QTimer &refreshTimer() const { return m_refresh; }

    // The list was shown: the read of its rows. The refresh timer starts
    // once they are shown; after a failed read it stays off.
    data::Fetch listShown();
    // "Yenile" and every tick (refreshDue()): the read, with the timer
    // stopped until its rows are shown, so that a failing read does not
    // repeat every minute.
    data::Fetch reload();
    // The list was closed: rows that come after are not shown.
    void listClosed();
    bool isListOpen() const { return m_listOpen; }
    // The rows of a read or a send; starts the refresh timer.
    void showRows(data::Fetched rows);

    // Around the message dialog, which is modal: the list does not change
    // under the dealer while it reads or writes.
    void pauseRefresh();
    void resumeRefresh();

    // What is wrong with a new message, in the order the dealer is told;
    // no value when it may be sent. Texts are counted in the characters the
    // dealer sees (an emoji is one) after the blanks around them go.
    static std::optional<QString> problemOf(const QString &subject, const QString &text);

    // A new message of the current customer dated `written`, without the
    // blanks around its subject and text, and the read of the list after
    // it, so that it shows with its key: taken on the GUI thread, run on the
    // session thread by runSend(). The message must have passed problemOf().
    struct Send {
        sql::Call insert;
        int insertTimeout = 0;
        data::Fetch read;
    };
    Send send(const QString &subject, const QString &text, const QDateTime &written);
    static data::Fetched runSend(const Send &send, data::Connection &session);

Q_SIGNALS:
    // A tick: the list reads its rows again (reload()) unless a request of
    // its own runs.
    void refreshDue();

private:
    data::Fetch read();

    data::TDM &m_dm;
    bool m_listOpen = false;
    data::Query m_messages;
    data::Query m_insert;
    QTimer m_refresh;
};

} // namespace b2b::account
