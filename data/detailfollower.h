#pragma once

#include "data/worker.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace b2b::data {

class Connection;
class Dataset;

// Keeps a detail dataset (an order's lines under the orders) on its master's
// current row without the GUI thread waiting: when the master moves, the
// detail's rows go at once and are read again on the session thread. An
// answer is loaded only while it is still wanted: the master is still on the
// key it was asked for and the follower, which the screen owns, still
// exists. An answer for a row the dealer has already left is dropped (and
// the current row asked for, one read at a time); one for a screen that has
// closed never arrives.
class DetailFollower : public QObject {
    Q_OBJECT

public:
    // `detail` has its master set (Dataset::setMaster) and outlives the follower.
    DetailFollower(Connection &connection, Dataset &detail, QObject *parent = nullptr);
    // Without followers the detail follows its master by itself again.
    ~DetailFollower() override;

    DetailFollower(const DetailFollower &) = delete;
    DetailFollower &operator=(const DetailFollower &) = delete;

    // From now on follows the master's moves; the rows shown now are
    // taken to be the current row's.
    void follow() { m_following = true; }
    // Reads the rows of the master's current row, and follows from now on.
    void refresh();
    // Stops following; an answer under way is dropped.
    void stop();
    // A read is under way.
    bool isReading() const { return m_reading != 0; }

Q_SIGNALS:
    // The read failed; the text is the database's, in Turkish.
    void failed(const QString &message);

private:
    void masterMoved();
    void read();

    Connection &m_connection;
    QPointer<Dataset> m_detail;
    Worker::Ticket m_reading = 0;
    bool m_following = false;
};

} // namespace b2b::data
