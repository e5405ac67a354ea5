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

    // The list was shown: reads the rows and starts the refresh timer.
    // Throws DatabaseError; the timer then stays off.
    void listShown();
    // "Yenile" and every tick: the timer is stopped while reading and
    // started again after a successful read, so that a failing read does
    // not repeat every minute. Throws DatabaseError.
    void reload();
    // The list was closed.
    void listClosed();

    // Around the message dialog, which is modal: the list does not change
    // under the dealer while it reads or writes.
    void pauseRefresh();
    void resumeRefresh();

    // What is wrong with a new message, in the order the dealer is told;
    // no value when it may be sent. Texts are counted in the characters the
    // dealer sees (an emoji is one) after the blanks around them go.
    static std::optional<QString> problemOf(const QString &subject, const QString &text);

    // Writes a new message of the current customer dated `written`, without
    // the blanks around its subject and text, and reads the list again so
    // that it shows with its key. The message must have passed problemOf().
    // Throws DatabaseError.
    void send(const QString &subject, const QString &text, const QDateTime &written);

Q_SIGNALS:
    // A tick's read failed: the timer stays off until the list is shown
    // again or "Yenile" succeeds; the screen tells the dealer.
    void refreshFailed(const QString &message);

private:
    void read();

    data::TDM &m_dm;
    data::Query m_messages;
    data::Query m_insert;
    QTimer m_refresh;
};

} // namespace b2b::account
