// One request of a screen under its busy state: the answer ends the wait
// and reaches the screen; a cancelled one ends the wait and reaches only
// what the screen does with a cancel; one a later request made stale is
// dropped and leaves the wait to the later request.

#include "data/connection.h"
#include "tests/data/fakebackend.h"
#include "widgets/busyrequest.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

// SELECT n answers n.
sql::ExecResult numberOf(const QString &statement)
{
    sql::ResultSet rows;
    rows.columns.append(sql::Column{u"N"_s, sql::TypeInfo::integer()});
    rows.rows.append(QVariantList{statement.section(u' ', 1).toInt()});
    sql::ExecResult result;
    result.resultSets.append(rows);
    return result;
}

} // namespace

class tst_BusyRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_shared = std::make_unique<test::FakeBackend::Shared>();
        m_shared->answer = [](const QString &statement, const sql::ParameterList &) {
            return numberOf(statement);
        };
        m_connection = std::make_unique<data::Connection>(test::fakeFactory(*m_shared));
        m_connection->open();
        m_shared->hold.engage();
        m_busy = std::make_unique<widgets::BusyState>(&m_screen);
        m_answers.clear();
        m_cancels = 0;
    }
    void cleanup()
    {
        m_shared->hold.release();
        m_connection.reset();
        m_busy.reset();
    }

    void theAnswerEndsTheWait()
    {
        send(1);
        QVERIFY(m_busy->isBusy());
        QCOMPARE(m_busy->statusLabel()->text(), u"Sorgulanıyor…"_s);
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        QVERIFY(m_answers.isEmpty());

        m_shared->hold.release();
        QTRY_VERIFY(!m_busy->isBusy());
        QCOMPARE(m_answers, QList<int>{1});
        QCOMPARE(m_cancels, 0);
    }

    void aCancelledAnswerIsDropped()
    {
        const data::Worker::Ticket ticket = send(1);
        QTRY_COMPARE(m_shared->hold.waiting(), 1);

        QVERIFY(m_connection->worker().cancel(ticket));
        QTRY_VERIFY(!m_busy->isBusy());
        QTRY_VERIFY(!m_connection->worker().isBusy());
        QVERIFY(m_answers.isEmpty());
        QCOMPARE(m_cancels, 1);
    }

    void aStaleAnswerIsDropped()
    {
        data::RequestGate gate;
        send(1, &gate);
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        // The screen let the first go without waiting for it (its "İptal"
        // was too late to stop it), and asked again.
        gate.invalidate();
        m_busy->end();
        send(2, &gate);

        m_shared->hold.releaseOne();
        QTRY_COMPARE(m_shared->hold.releasedOne(), 1);
        // The first has answered once the second waits at the door.
        QTRY_COMPARE(m_shared->hold.waiting(), 1);
        QCoreApplication::processEvents();
        QVERIFY(m_busy->isBusy());
        QVERIFY(m_answers.isEmpty());

        m_shared->hold.release();
        QTRY_VERIFY(!m_busy->isBusy());
        QCOMPARE(m_answers, QList<int>{2});
        QCOMPARE(m_cancels, 0);
    }

private:
    data::Worker::Ticket send(int number, data::RequestGate *gate = nullptr)
    {
        return widgets::requestWhileBusy(
            *m_busy,
            {.text = widgets::BusyState::queryingText(),
             .gate = gate,
             .cancelled = [this] { ++m_cancels; }},
            *m_connection, &m_screen,
            [number](data::Connection &session) {
                return session.execute(u"SELECT %1"_s.arg(number), {})
                    .resultSets.value(0)
                    .rows.value(0)
                    .value(0)
                    .toInt();
            },
            [this](data::Answer<int> &answer) { m_answers.append(answer.value()); });
    }

    QWidget m_screen;
    std::unique_ptr<test::FakeBackend::Shared> m_shared;
    std::unique_ptr<data::Connection> m_connection;
    std::unique_ptr<widgets::BusyState> m_busy;
    QList<int> m_answers;
    int m_cancels = 0;
};

QTEST_MAIN(tst_BusyRequest)
#include "tst_busyrequest.moc"
