// The connection's session thread: requests run there in order while the
// GUI thread goes on, their answers come back to the GUI thread (or are
// dropped with the screen that asked), and a request can be cancelled until
// its commit goes out. The backend holds each command until the test lets
// it through, as a slow network would.

#include "data/request.h"
#include "data/sql/databaseerror.h"
#include "data/transactionguard.h"
#include "fakebackend.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

// Builds a result with one integer column N and one row holding value. init's default answer
// returns it with 7.
sql::ExecResult oneValue(int value)
{
    sql::ResultSet rows;
    rows.columns.append(sql::Column{u"N"_s, sql::TypeInfo::integer()});
    rows.rows.append(QVariantList{value});
    sql::ExecResult result;
    result.resultSets.append(rows);
    return result;
}

// Reads the first cell as an int. Out-of-range value() calls give 0 for an empty result.
int firstValue(const sql::ExecResult &result)
{
    return result.resultSets.value(0).rows.value(0).value(0).toInt();
}

// What reached the GUI thread for one request.
struct Received {
    bool arrived = false;
    bool cancelled = false;
    int value = 0;
    // The message of a DatabaseError thrown by value(), empty when the read succeeded.
    QString error;
};

// Posts a read of one value and records its answer.
data::Worker::Ticket postRead(data::Connection &connection, QObject *context, Received &received,
                              const QString &statement = u"SELECT N FROM T"_s)
{
    // Runs the statement on the session thread and passes the int to the handler on the GUI
    // thread. The handler does not run once context is deleted. received is captured by reference,
    // so it must outlive the answer.
    return data::request(
        connection, context,
        [statement](data::Connection &session) {
            return firstValue(session.execute(statement, {}));
        },
        [&received](data::Answer<int> &answer) {
            received.arrived = true;
            received.cancelled = answer.isCancelled();
            // For a cancelled answer only the flag is recorded.
            if (answer.isCancelled())
                return;
            try {
                // value() throws the DatabaseError raised on the session thread, which
                // anErrorArrivesAsTheAnswer relies on.
                received.value = answer.value();
            } catch (const sql::DatabaseError &error) {
                received.error = error.message();
            }
        });
}

// An order's shape: lines written in a transaction, then the commit.
data::Worker::Ticket postOrder(data::Connection &connection, QObject *context, Received &received)
{
    // Sends three commands to the backend: the begin, the insert and the commit. The cancel tests
    // release them one at a time. If the guard is left without a commit, the rollback counted in
    // anOrderCancelledBeforeItsCommitIsRolledBack follows.
    return data::request(
        connection, context,
        [](data::Connection &session) {
            data::TransactionGuard transaction(session);
            session.execute(u"INSERT INTO T VALUES (1)"_s, {});
            transaction.commit();
        },
        [&received](data::Answer<data::NoValue> &answer) {
            received.arrived = true;
            received.cancelled = answer.isCancelled();
        });
}

} // namespace

class tst_Worker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The fake backend built by fakeFactory refers to this state. cleanup therefore resets the
        // connection before it.
        m_shared = std::make_unique<test::FakeBackend::Shared>();
        m_shared->answer = [](const QString &, const sql::ParameterList &) { return oneValue(7); };
        m_connection = std::make_unique<data::Connection>(test::fakeFactory(*m_shared));
        m_connection->open();
    }
    void cleanup()
    {
        // Nothing may stay held when the session thread stops.
        m_shared->hold.release();
        // The connection goes first, while the shared state its backend uses still exists.
        m_connection.reset();
        m_shared.reset();
    }

    void eventLoopRunsWhileARequestWaits()
    {
        // engage makes each backend command wait until it is released. waiting() counts the
        // commands currently held.
        m_shared->hold.engage();
        Received received;
        QObject screen;
        postRead(*m_connection, &screen, received);
        // Waits until the read is actually held on the session thread before the GUI loop is
        // checked.
        QTRY_COMPARE(m_shared->hold.waiting(), 1);

        // The GUI thread's timer keeps ticking while the answer is held.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(5);
        // Ten ticks of 5 ms show that the GUI event loop kept running for roughly 50 ms while the
        // request was held.
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(!received.arrived);
        QVERIFY(m_connection->worker().isBusy());

        m_shared->hold.release();
        QTRY_VERIFY(received.arrived);
        QVERIFY(!received.cancelled);
        QCOMPARE(received.value, 7);
        QTRY_VERIFY(!m_connection->worker().isBusy());
    }

    // Timers skip their tick while the session is busy: once a caller has
    // heard back, the session must no longer count as busy, or the tick right
    // after an action would be lost.
    void theSessionIsIdleOnceTheCallerHearsBack()
    {
        QObject screen;
        // Two hundred rounds make a race between the answer and the busy flag likely to show.
        for (int round = 0; round < 200; ++round) {
            m_connection->execute(u"SELECT N FROM T"_s, {});
            // A direct execute must also leave the worker idle once it returns.
            QVERIFY(!m_connection->worker().isBusy());

            bool busyAtAnswer = true;
            bool arrived = false;
            QEventLoop answered;
            data::request(
                *m_connection, &screen,
                [](data::Connection &session) { session.execute(u"SELECT N FROM T"_s, {}); },
                [&](data::Answer<data::NoValue> &) {
                    arrived = true;
                    busyAtAnswer = m_connection->worker().isBusy();
                    answered.quit();
                });
            // A 5-second fallback quit keeps the test from hanging if no answer comes. arrived
            // then fails.
            QTimer::singleShot(5000, &answered, &QEventLoop::quit);
            answered.exec();
            QVERIFY(arrived);
            QVERIFY(!busyAtAnswer);
        }
    }

    void requestsRunInTheOrderPosted()
    {
        m_shared->hold.engage();
        QObject screen;
        Received first, second, third;
        postRead(*m_connection, &screen, first, u"SELECT 1"_s);
        postRead(*m_connection, &screen, second, u"SELECT 2"_s);
        // Code not yet moved to requests waits its turn behind them.
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        // release lets every held command through, not only one.
        m_shared->hold.release();
        m_connection->execute(u"SELECT 3"_s, {});
        postRead(*m_connection, &screen, third, u"SELECT 4"_s);
        QTRY_VERIFY(third.arrived);
        QVERIFY(first.arrived && second.arrived);
        // The backend sees the statements in post order, with the direct execute between the
        // posted reads.
        QCOMPARE(m_shared->statements,
                 QStringList({u"SELECT 1"_s, u"SELECT 2"_s, u"SELECT 3"_s, u"SELECT 4"_s}));
    }

    void anErrorArrivesAsTheAnswer()
    {
        // The fake answer throws for every statement.
        m_shared->answer = [](const QString &, const sql::ParameterList &) -> sql::ExecResult {
            throw sql::DatabaseError(u"Geçersiz nesne adı 'T'."_s);
        };
        QObject screen;
        Received received;
        postRead(*m_connection, &screen, received);
        QTRY_VERIFY(received.arrived);
        QVERIFY(!received.cancelled);
        QCOMPARE(received.error, u"Geçersiz nesne adı 'T'."_s);
    }

    // The screen is deleted while its read is held. After release the worker finishes and
    // processEvents delivers anything posted, yet the handler must not have run.
    void anAnswerForAClosedScreenIsDropped()
    {
        m_shared->hold.engage();
        Received received;
        auto *screen = new QObject;
        postRead(*m_connection, screen, received);
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        delete screen;
        m_shared->hold.release();
        QTRY_VERIFY(!m_connection->worker().isBusy());
        QCoreApplication::processEvents();
        QVERIFY(!received.arrived);
        // The session is free for the next screen.
        QObject next;
        Received again;
        postRead(*m_connection, &next, again);
        QTRY_VERIFY(again.arrived);
        QCOMPARE(again.value, 7);
    }

    // Each next() issues a new ticket, and only the latest passes isLatest. The value 1 is
    // therefore never shown, even though its request completes.
    void aStaleAnswerIsDroppedByTheGate()
    {
        m_shared->hold.engage();
        QObject screen;
        data::RequestGate gate;
        QList<int> shown;
        const auto ask = [&](int value) {
            const data::RequestGate::Ticket ticket = gate.next();
            data::request(
                *m_connection, &screen,
                [value](data::Connection &session) {
                    session.execute(u"SELECT N FROM T"_s, {});
                    return value;
                },
                [&, ticket](data::Answer<int> &answer) {
                    if (gate.isLatest(ticket))
                        shown.append(answer.value());
                });
        };
        ask(1); // the dealer's first master row
        ask(2); // the dealer moved on before the first answer came
        m_shared->hold.release();
        QTRY_VERIFY(!m_connection->worker().isBusy());
        QTRY_COMPARE(shown, QList<int>{2});
    }

    // The second read is cancelled while still queued. Its handler receives a cancelled answer,
    // its statement never reaches the backend, and the first read completes normally.
    void cancellingAWaitingRequestKeepsItOffTheWire()
    {
        m_shared->hold.engage();
        QObject screen;
        Received running, waiting;
        postRead(*m_connection, &screen, running, u"SELECT 1"_s);
        const data::Worker::Ticket ticket =
            postRead(*m_connection, &screen, waiting, u"SELECT 2"_s);
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        QVERIFY(m_connection->worker().cancel(ticket));
        m_shared->hold.release();
        QTRY_VERIFY(waiting.arrived);
        QVERIFY(waiting.cancelled);
        QVERIFY(running.arrived && !running.cancelled);
        QCOMPARE(m_shared->statements, QStringList{u"SELECT 1"_s});
    }

    // Cancelling the held read interrupts it without any release, and interrupts() counts 1. The
    // hold is released afterwards only so that the next read can run.
    void cancellingTheRunningRequestInterruptsIt()
    {
        m_shared->hold.engage();
        QObject screen;
        Received received;
        const data::Worker::Ticket ticket = postRead(*m_connection, &screen, received);
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        QVERIFY(m_connection->worker().cancel(ticket));
        QTRY_VERIFY(received.arrived);
        QVERIFY(received.cancelled);
        QCOMPARE(m_shared->hold.interrupts(), 1);
        // A finished request can no longer be cancelled; the next one runs.
        QVERIFY(!m_connection->worker().cancel(ticket));
        m_shared->hold.release();
        Received next;
        postRead(*m_connection, &screen, next);
        QTRY_VERIFY(next.arrived);
        QCOMPARE(next.value, 7);
    }

    // releaseOne lets the begin through, and the insert is then held. Cancelling at that point
    // must end with no commit and one rollback.
    void anOrderCancelledBeforeItsCommitIsRolledBack()
    {
        m_shared->hold.engage();
        QObject screen;
        Received received;
        const data::Worker::Ticket ticket = postOrder(*m_connection, &screen, received);
        m_shared->hold.releaseOne(); // the begin
        QTRY_COMPARE(m_shared->statements.size(), 1);
        QTRY_COMPARE(m_shared->hold.waiting(), 1); // the line
        QVERIFY(m_connection->worker().cancel(ticket));
        QTRY_VERIFY(received.arrived);
        QVERIFY(received.cancelled);
        QCOMPARE(m_shared->commits, 0);
        QCOMPARE(m_shared->rollbacks, 1);
    }

    // Once the commit is the held command, cancel returns false and interrupts nothing. Releasing
    // lets the commit complete, and the answer arrives uncancelled.
    void anOrderWhoseCommitIsOutCannotBeCancelled()
    {
        m_shared->hold.engage();
        QObject screen;
        Received received;
        const data::Worker::Ticket ticket = postOrder(*m_connection, &screen, received);
        m_shared->hold.releaseOne(); // the begin
        m_shared->hold.releaseOne(); // the line
        QTRY_COMPARE(m_shared->statements.size(), 2);
        QTRY_COMPARE(m_shared->hold.waiting(), 1); // the commit
        QVERIFY(!m_connection->worker().cancel(ticket));
        QCOMPARE(m_shared->hold.interrupts(), 0);
        m_shared->hold.release();
        QTRY_VERIFY(received.arrived);
        QVERIFY(!received.cancelled);
        QCOMPARE(m_shared->commits, 1);
    }

    // A 60-second pause in the reconnect policy, together with 100 failing opens, keeps the worker
    // waiting between reconnect attempts. Cancelling must end that wait well under 30 s.
    void cancelEndsTheReconnectPause()
    {
        m_connection->setReconnectPolicy({3, std::chrono::seconds(60)});
        m_shared->failingOpens = 100;
        m_shared->loseConnectionOnNextCall = true;
        bool reconnecting = false;
        connect(m_connection.get(), &data::Connection::reconnecting, this,
                [&reconnecting] { reconnecting = true; });
        QObject screen;
        Received received;
        const data::Worker::Ticket ticket = postRead(*m_connection, &screen, received);
        QTRY_VERIFY(reconnecting);
        QTRY_VERIFY(m_shared->opens >= 2); // the first attempt failed; the pause runs
        QElapsedTimer waited;
        waited.start();
        QVERIFY(m_connection->worker().cancel(ticket));
        QTRY_VERIFY(received.arrived);
        QVERIFY(received.cancelled);
        QCOMPARE_LT(waited.elapsed(), 30'000);
    }

    // Destroying the connection during the reconnect pause must return within 30 s, so that
    // stopping the session thread does not wait the pause out.
    void stoppingEndsAReconnectAtOnce()
    {
        m_connection->setReconnectPolicy({3, std::chrono::seconds(60)});
        m_shared->failingOpens = 100;
        m_shared->loseConnectionOnNextCall = true;
        QObject screen;
        Received received;
        postRead(*m_connection, &screen, received);
        QTRY_VERIFY(m_shared->opens >= 2);
        QElapsedTimer waited;
        waited.start();
        // The dealer quits the program while it reconnects.
        m_connection.reset();
        QCOMPARE_LT(waited.elapsed(), 30'000);
    }

private:
    // Declared before m_connection, so the members are destroyed with the connection first, the
    // same order cleanup uses.
    std::unique_ptr<test::FakeBackend::Shared> m_shared;
    std::unique_ptr<data::Connection> m_connection;
};

QTEST_GUILESS_MAIN(tst_Worker)
#include "tst_worker.moc"
