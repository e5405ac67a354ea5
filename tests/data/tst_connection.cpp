/*
 * Checks how data::Connection opens, reopens and repeats commands over a FakeBackend whose shared
 * record counts opens, commits and rollbacks, lists the statements it ran, and injects failures:
 * opens that fail, a connection lost on the next call, or a custom answer. Each test builds its
 * own Shared record, hands it to the connection through fakeFactory, drives the connection and
 * then reads the counters. The rules held: a lost session is reopened within the reconnect policy,
 * yet the error still reaches the caller; only a plain single read is run again; a session lost
 * inside a transaction stays refused until the transaction ends or open() is called.
 */
#include "data/connection.h"
#include "data/sql/databaseerror.h"
#include "data/transactionguard.h"
#include "fakebackend.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;

class tst_Connection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingOnlyCloses()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.open();
        QCOMPARE(shared.opens, 1);

        connection.close();
        QVERIFY(!connection.isOpen());
        // close() reopens nothing by itself; the count stays at one until a command needs the
        // session.
        QCOMPARE(shared.opens, 1);
        // The next command opens it again.
        connection.execute(u"SELECT 1"_s, {});
        QVERIFY(connection.isOpen());
        QCOMPARE(shared.opens, 2);
    }

    void reopenIsBoundedAndEndsInTurkishError()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        // Three reopen attempts one millisecond apart, kept short so the test stays fast.
        connection.setReconnectPolicy({3, std::chrono::milliseconds(1)});
        connection.open();
        // With 100 failing opens every one of the three attempts fails.
        shared.failingOpens = 100;
        shared.loseConnectionOnNextCall = true;

        try {
            connection.execute(u"UPDATE T SET A=1"_s, {});
            QFAIL("a reopen that cannot succeed must report it");
        } catch (const sql::DatabaseError &e) {
            QVERIFY2(e.message().contains(u"yeniden kurulamadı"), qPrintable(e.message()));
            QVERIFY(e.message().contains(u"sunucu yanıt vermiyor"));
            // The command's answer never arrived, whatever the reopen says.
            QVERIFY(e.isConnectionLost());
        }
        // One open from open() plus exactly three reopen attempts, so the policy caps the retries.
        QCOMPARE(shared.opens, 1 + 3);
        QVERIFY(!connection.isOpen());
    }

    void reopenSucceedsAfterTransientFailures()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.setReconnectPolicy({3, std::chrono::milliseconds(1)});
        connection.open();
        // Two failures leave the third attempt to succeed; the UPDATE still throws because a write
        // is not repeated, but the connection ends up open.
        shared.failingOpens = 2;
        shared.loseConnectionOnNextCall = true;
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, connection.execute(u"UPDATE T SET A=1"_s, {}));
        QVERIFY(connection.isOpen());
    }

    void lostSessionIsReopenedAndTheErrorStillReported()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.open();
        shared.loseConnectionOnNextCall = true;

        try {
            connection.execute(u"UPDATE T SET A=1"_s, {});
            QFAIL("a lost write must be reported");
        } catch (const sql::DatabaseError &e) {
            QVERIFY(e.isConnectionLost());
        }
        QVERIFY(connection.isOpen());
        // The failed statement is not repeated behind the caller's back.
        QVERIFY(shared.statements.isEmpty());
        connection.execute(u"SELECT 1"_s, {});
        QCOMPARE(shared.statements.size(), 1);
    }

    void lostReadIsRepeatedOnce_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("select") << u"SELECT ID FROM AKS_BASKET WHERE CARIID=:CID"_s << true;
        QTest::newRow("select distinct after a comment")
            << u"-- basket\nSELECT DISTINCT ID FROM AKS_BASKET"_s << true;
        // The keyword sits inside a quoted literal, so the statement is still a plain read.
        QTest::newRow("keyword inside a literal") << u"SELECT 'DELETE' AS X"_s << true;
        // SELECT INTO writes a table, and a second statement after the semicolon may write too;
        // neither may be repeated.
        QTest::newRow("select into") << u"SELECT * INTO T2 FROM T"_s << false;
        QTest::newRow("second statement") << u"SELECT 1; DELETE FROM T"_s << false;
        QTest::newRow("update") << u"UPDATE T SET A=1"_s << false;
        QTest::newRow("insert") << u"INSERT INTO T VALUES (1)"_s << false;
        QTest::newRow("procedure") << u"EXEC AKS_BASKET_INSERT 1"_s << false;
    }

    void lostReadIsRepeatedOnce()
    {
        QFETCH(QString, statement);
        QFETCH(bool, repeated);
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.open();
        shared.loseConnectionOnNextCall = true;

        bool failed = false;
        try {
            connection.execute(statement, {});
        } catch (const sql::DatabaseError &e) {
            QVERIFY(e.isConnectionLost());
            failed = true;
        }
        QCOMPARE(failed, !repeated);
        // Both cases reopen once; only the read is sent again, and only on the new session.
        QCOMPARE(shared.opens, 2);
        QCOMPARE(shared.statements, repeated ? QStringList{statement} : QStringList());
    }

    void refusedReadIsNotRepeated()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        int calls = 0;
        // Throws an error with code 207 rather than a lost connection, so the command reached the
        // server and was refused.
        shared.answer = [&](const QString &, const sql::ParameterList &) -> sql::ExecResult {
            ++calls;
            throw sql::DatabaseError(u"Invalid column name 'X'."_s, 207);
        };
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, connection.execute(u"SELECT X FROM T"_s, {}));
        // One call only: an error that is not a lost connection is never retried, even for a read.
        QCOMPARE(calls, 1);
    }

    void guardRollsBackUnlessCommitted()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        try {
            // The guard begins a transaction; leaving its scope by the exception without commit()
            // makes it roll back.
            data::TransactionGuard transaction(connection);
            QVERIFY(connection.inTransaction());
            connection.execute(u"UPDATE T SET A=1"_s, {});
            throw std::runtime_error("half-way");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(shared.rollbacks, 1);
        QCOMPARE(shared.commits, 0);
        QVERIFY(!connection.inTransaction());

        {
            data::TransactionGuard transaction(connection);
            connection.execute(u"UPDATE T SET A=2"_s, {});
            // After commit() the guard's end adds no rollback, so the counts show one of each.
            transaction.commit();
        }
        QCOMPARE(shared.commits, 1);
        QCOMPARE(shared.rollbacks, 1);
        QVERIFY(!connection.inTransaction());
    }

    void sessionLostInsideTransactionIsNotReplaced()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        {
            // No explicit open here; the guard's transaction opens the one session the test
            // counts.
            data::TransactionGuard transaction(connection);
            connection.execute(u"UPDATE T SET A=1"_s, {});
            shared.loseConnectionOnNextCall = true;
            try {
                // Even a read: its transaction's first half is gone.
                connection.execute(u"SELECT A FROM T"_s, {});
                QFAIL("the lost transaction must fail");
            } catch (const sql::DatabaseError &e) {
                // The message is the one the lost session gave, not a reopen message, since no
                // reopen is tried inside a transaction.
                QCOMPARE(e.message(), u"bağlantı koptu"_s);
                QVERIFY(e.isConnectionLost());
            }
            QVERIFY(!connection.inTransaction());
            // The rest of the transaction is refused, not run on a new session.
            QVERIFY_THROWS_EXCEPTION(sql::DatabaseError,
                                     connection.execute(u"UPDATE T SET B=1"_s, {}));
            QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, transaction.commit());
            // Neither the refused UPDATE nor the failed commit opened a session.
            QCOMPARE(shared.opens, 1);
        }
        // The guard left scope after the failed commit; no commit reached the backend.
        QCOMPARE(shared.commits, 0);
        // Once the transaction is over, the next command opens a new session.
        connection.execute(u"SELECT 1"_s, {});
        QCOMPARE(shared.opens, 2);
        QCOMPARE(shared.statements.last(), u"SELECT 1"_s);
        // The refused UPDATE never ran, neither on the old session nor on the new one.
        QVERIFY(!shared.statements.contains(u"UPDATE T SET B=1"_s));
    }

    void explicitOpenEndsTheRefusalAfterALostTransaction()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        // The guard stays alive to the end of the test, so only the explicit open() can end the
        // refusal here.
        data::TransactionGuard transaction(connection);
        shared.loseConnectionOnNextCall = true;
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, transaction.commit());
        // "Commit sent, answer lost": the caller reconnects and looks it up.
        connection.open();
        connection.execute(u"SELECT 1"_s, {});
        // One open for the transaction and one from the explicit open(); the SELECT adds none.
        QCOMPARE(shared.opens, 2);
        QVERIFY(!connection.inTransaction());
    }

    void sameProfileKeepsTheSession()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        const sql::ConnectionProfile profile{u"srv"_s, u"db"_s, u"u"_s, u"p"_s};
        connection.setProfile(profile);
        connection.open();
        connection.setProfile(profile);
        connection.open();
        // Setting an equal profile leaves the open session alone, so the second open() adds
        // nothing.
        QCOMPARE(shared.opens, 1);

        QSignalSpy disconnected(&connection, &data::Connection::disconnected);
        connection.setProfile({u"other"_s, u"db"_s, u"u"_s, u"p"_s});
        // A different profile closes the session and emits disconnected exactly once.
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!connection.isOpen());
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
