#include "data/connection.h"
#include "data/sql/databaseerror.h"
#include "fakebackend.h"

#include <QSignalSpy>
#include <QTest>

using namespace b2b;

class tst_Connection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingReopensAtOnce()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.open();
        QCOMPARE(shared.opens, 1);

        connection.close();
        QVERIFY(connection.isOpen());
        QCOMPARE(shared.opens, 2);
    }

    void reopenIsBoundedAndEndsInTurkishError()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.setReconnectPolicy({3, std::chrono::milliseconds(1)});
        connection.open();
        shared.failingOpens = 100;

        try {
            connection.close();
            QFAIL("a reopen that cannot succeed must report it");
        } catch (const sql::DatabaseError &e) {
            QVERIFY2(e.message().contains(u"yeniden kurulamadı"), qPrintable(e.message()));
            QVERIFY(e.message().contains(u"sunucu yanıt vermiyor"));
        }
        QCOMPARE(shared.opens, 1 + 3);
        QVERIFY(!connection.isOpen());
    }

    void reopenSucceedsAfterTransientFailures()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.setReconnectPolicy({3, std::chrono::milliseconds(1)});
        connection.open();
        shared.failingOpens = 2;
        connection.close();
        QVERIFY(connection.isOpen());
    }

    void lostSessionIsReopenedAndTheErrorStillReported()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        connection.open();
        shared.loseConnectionOnNextCall = true;

        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, connection.execute(u"SELECT 1"_qs, {}));
        QVERIFY(connection.isOpen());
        // The failed statement is not repeated behind the caller's back.
        QVERIFY(shared.statements.isEmpty());
        connection.execute(u"SELECT 1"_qs, {});
        QCOMPARE(shared.statements.size(), 1);
    }

    void sameProfileKeepsTheSession()
    {
        test::FakeBackend::Shared shared;
        data::Connection connection(test::fakeFactory(shared));
        const sql::ConnectionProfile profile{u"srv"_qs, u"db"_qs, u"u"_qs, u"p"_qs};
        connection.setProfile(profile);
        connection.open();
        connection.setProfile(profile);
        connection.open();
        QCOMPARE(shared.opens, 1);

        QSignalSpy disconnected(&connection, &data::Connection::disconnected);
        connection.setProfile({u"other"_qs, u"db"_qs, u"u"_qs, u"p"_qs});
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!connection.isOpen());
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
