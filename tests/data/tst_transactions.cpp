// Transactions, call batches, application locks and lost sessions of the
// data module's connection, over both backends: the embedded demo ERP and
// SQL Server through the ERP simulator, whose request log shows what went
// over the wire.

#include "data/connection.h"
#include "data/demo/demoprocedures.h"
#include "data/request.h"
#include "data/sql/databaseerror.h"
#include "data/transactionguard.h"
#include "tests/app/erpfixture.h"

#include <QJsonArray>
#include <QTest>
#include <future>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

using testing::ErpFixture;
using testing::kSqlServerBackend;

// The first STOK row seeded by insertProduct. Its second row, 11, appears as a literal in the
// tests.
constexpr int kProduct = 10;

// Seeds one KDV row and two STOK rows that point to it, for the basket procedure to refer to. init
// runs it before every test.
void insertProduct(ErpFixture &fixture)
{
    fixture.exec(u"INSERT INTO KDV (ID, IZAH, ORAN) VALUES (1, 'KDV 18', 18)"_s);
    fixture.exec(
        u"INSERT INTO STOK (ID, KOD, ADI, KDVID) VALUES (10, 'FB-100', 'FREN BALATASI', 1), "
        "(11, 'YF-200', 'YAĞ FİLTRESİ', 1)"_s);
}

// Counts every basket line whatever its customer, through the fixture's scalar helper rather than
// the connection under test.
qint64 basketLines(ErpFixture &fixture)
{
    return fixture.scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_s).toLongLong();
}

// Builds one basket-insert procedure call. The parameter list starts from the demo catalogue's
// declaration of the procedure, and values are then set by name onto it. That list includes the
// @RETURNSTKHARID output that tests read back after the call. The amount is price times quantity,
// for example 12.5 * 2 = 25.
sql::Call insertBasketLine(int product, int quantity)
{
    sql::ParameterList params(demo::demoCatalog()->parameters(u"AKS_BASKET_INSERT"));
    params.set(u"@INSUPD", 1);
    params.set(u"@cariid", ErpFixture::kCustomerId);
    params.set(u"@stokid", product);
    params.set(u"@miktar", quantity);
    params.set(u"@fiyat", 12.5);
    params.set(u"@tutar", 12.5 * quantity);
    params.set(u"@onay", 0);
    return sql::Call::procedure(u"AKS_BASKET_INSERT"_s, params);
}

// Counts the fixture customer's lines through a named :CID placeholder. On SQL Server the request
// log shows it as @CID.
sql::Call countBasket()
{
    sql::ParameterList params;
    params.bind(u"CID", ErpFixture::kCustomerId);
    return sql::Call::statement(u"SELECT COUNT(*) AS N FROM AKS_BASKET WHERE CARIID=:CID"_s,
                                params);
}

// Builds an exclusive sp_getapplock call owned by the transaction, so the lock lasts until the
// surrounding transaction ends. Every test that takes it does so under a TransactionGuard.
sql::Call applicationLock(const QString &resource, int timeoutMs)
{
    sql::ParameterList params(demo::demoCatalog()->parameters(u"sp_getapplock"));
    params.set(u"@Resource", resource);
    params.set(u"@LockMode", u"Exclusive"_s);
    params.set(u"@LockOwner", u"Transaction"_s);
    params.set(u"@LockTimeout", timeoutMs);
    return sql::Call::procedure(u"sp_getapplock"_s, params);
}

// Returns the lock call's return status. The tests expect 0 for granted at once, 1 for granted
// after waiting and -1 for a timeout. A missing status becomes -1000, which matches none of them
// and counts as not granted where a test checks for below zero.
int lockResult(data::Connection &connection, const QString &resource, int timeoutMs)
{
    sql::Call call = applicationLock(resource, timeoutMs);
    return connection.callProcedure(call.text, call.params).returnStatus.value_or(-1000);
}

// Reads the first column of the first row of the first result set. Qt's value() gives a default
// element when an index is out of range, so an empty answer yields 0 instead of failing.
qint64 firstValue(const sql::ExecResult &result)
{
    return result.resultSets.value(0).rows.value(0).value(0).toLongLong();
}

// A second dealer's program on the same database.
std::unique_ptr<data::Connection> secondConnection(const ErpFixture &fixture,
                                                   int queryTimeoutSeconds = 30)
{
    // Uses the fixture's client options and profile, with only the query timeout changed.
    // secondWriterWaitsOnTheEmbeddedDatabase passes 1 so that a begin blocked by the write lock
    // gives up after one second instead of thirty.
    auto connection = std::make_unique<data::Connection>(&data::createBackend);
    sql::BackendOptions options = ErpFixture::clientOptions();
    options.queryTimeoutSeconds = queryTimeoutSeconds;
    connection->setOptions(options);
    connection->setProfile(fixture.profile());
    connection->open();
    return connection;
}

// Returns the log entries that follow the first `before` ones. `before` is the log size a test
// recorded before it acted, so only what that action sent remains.
QList<QJsonObject> requestsSince(const ErpFixture &fixture, qsizetype before)
{
    return fixture.requests().mid(before);
}

// Matches the parameter name without regard to case. Returns an empty object when no logged
// parameter has that name.
QJsonObject parameterNamed(const QJsonObject &call, const QString &name)
{
    for (const QJsonValue parameter : call.value(u"parameters").toArray()) {
        if (parameter.toObject().value(u"name").toString().compare(name, Qt::CaseInsensitive) == 0)
            return parameter.toObject();
    }
    return {};
}

} // namespace

class tst_Transactions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Global data rows, so every test runs once per backend. init reads the current row through
    // currentBackend().
    void initTestCase_data() { testing::addBackendRows(); }

    // The transactions of the data layer itself, on statements of their own.
    void initTestCase() { ErpFixture::checksCatalogue() = false; }

    // A fresh fixture for each test, so no data written by one test reaches the next. cleanup
    // destroys it.
    void init()
    {
        m_fixture = std::make_unique<ErpFixture>(testing::currentBackend());
        insertProduct(*m_fixture);
    }

    void cleanup() { m_fixture.reset(); }

    void guardCommitsOrLeavesNothing_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("left by an error") << false;
    }

    // When commit is false, execute throws before commit() is reached, so leaving the try block
    // destroys an uncommitted guard. The line count must then be 0 and no transaction may stay
    // open. When commit is true the one inserted line remains.
    void guardCommitsOrLeavesNothing()
    {
        QFETCH(bool, commit);
        data::Connection &connection = m_fixture->dm->ByteData;
        try {
            data::TransactionGuard transaction(connection);
            QVERIFY(connection.inTransaction());
            sql::Call insert = insertBasketLine(kProduct, 1);
            connection.callProcedure(insert.text, insert.params);
            if (!commit)
                connection.execute(u"SELECT NOPE FROM CARI"_s, {});
            transaction.commit();
        } catch (const sql::DatabaseError &e) {
            QVERIFY2(!commit, qPrintable(e.message()));
            QVERIFY(!e.isConnectionLost()); // a refusal, not a lost session
        }
        // These checks sit after the try block, so they hold both after a commit and after the
        // guard unwound.
        QVERIFY(!connection.inTransaction());
        QCOMPARE(basketLines(*m_fixture), commit ? 1 : 0);
    }

    // Inside the open transaction the writer counts its own line (1) while the second session
    // counts 0. After the commit the second session counts 1.
    void uncommittedWritesAreInvisibleToAnotherSession()
    {
        data::Connection &connection = m_fixture->dm->ByteData;
        const auto other = secondConnection(*m_fixture);
        data::TransactionGuard transaction(connection);
        sql::Call insert = insertBasketLine(kProduct, 1);
        connection.callProcedure(insert.text, insert.params);
        sql::Call count = countBasket();
        QCOMPARE(firstValue(connection.execute(count.text, count.params)), 1);
        QCOMPARE(firstValue(other->execute(count.text, count.params)), 0);
        transaction.commit();
        QCOMPARE(firstValue(other->execute(count.text, count.params)), 1);
    }

    // Four calls go through a single executeBatch, and their results come back in call order. The
    // count before the insert is 0 and after it 1, and the update touches the one line. On SQL
    // Server the log must show one request carrying all four calls, with their values logged as
    // text.
    void batchAnswersEachCallInOrder()
    {
        data::Connection &connection = m_fixture->dm->ByteData;
        const qsizetype before = m_fixture->requests().size();
        sql::ParameterList update;
        update.bind(u"CID", ErpFixture::kCustomerId);
        update.bind(u"NOTE", QString()); // an empty text stays empty, not NULL
        QList<sql::Call> calls{
            countBasket(),
            insertBasketLine(kProduct, 2),
            countBasket(),
            sql::Call::statement(u"UPDATE AKS_BASKET SET ONAY=1 WHERE CARIID=:CID AND :NOTE=''"_s,
                                 update),
        };
        const QList<sql::ExecResult> results = connection.executeBatch(calls);

        QCOMPARE(results.size(), 4);
        QCOMPARE(firstValue(results[0]), 0);
        QCOMPARE(firstValue(results[2]), 1);
        // One row is affected only if :NOTE arrived as ''. A NULL would make the comparison
        // unknown, and the update would match nothing.
        QCOMPARE(results[3].rowsAffected, 1);
        // The procedure's output comes back into its own parameter list.
        const QVariant lineId = calls[1].params.value(u"@RETURNSTKHARID");
        // The expected id belongs to the one line the update marked ONAY=1. The output is read
        // from calls itself after the batch.
        QCOMPARE(lineId.toLongLong(),
                 m_fixture->scalar(u"SELECT ID FROM AKS_BASKET WHERE ONAY=1"_s).toLongLong());

        // Only the SQL Server backend goes through the simulator, whose log the rest of the test
        // reads.
        if (testing::currentBackend() != kSqlServerBackend)
            return;
        const QList<QJsonObject> sent = requestsSince(*m_fixture, before);
        QCOMPARE(sent.size(), 1); // one request for the four calls
        const QJsonArray logged = sent.first().value(u"calls").toArray();
        QCOMPARE(logged.size(), 4);
        // The named :CID placeholder is logged in the rewritten @CID form.
        QCOMPARE(logged[0].toObject().value(u"statement").toString(),
                 u"SELECT COUNT(*) AS N FROM AKS_BASKET WHERE CARIID=@CID"_s);
        // The log shows values as text.
        QCOMPARE(parameterNamed(logged[0].toObject(), u"@CID"_s).value(u"value").toString(),
                 QString::number(ErpFixture::kCustomerId));
        const QJsonObject procedure = logged[1].toObject();
        QCOMPARE(procedure.value(u"procedure").toString(), u"AKS_BASKET_INSERT"_s);
        // @miktar is logged with the catalogue's decimal(18,6) type, though insertBasketLine sets
        // it from an int.
        QCOMPARE(parameterNamed(procedure, u"@miktar"_s).value(u"type").toString(),
                 u"decimal(18,6)"_s);
        QCOMPARE(parameterNamed(procedure, u"@stokid"_s).value(u"value").toString(),
                 QString::number(kProduct));
        // @KDVORAN is never set by insertBasketLine. The test requires it to appear in the log
        // with a null value.
        QVERIFY(parameterNamed(procedure, u"@RETURNSTKHARID"_s).value(u"output").toBool());
        QVERIFY(parameterNamed(procedure, u"@KDVORAN"_s).value(u"value").isNull());
    }

    // Outputs and return statuses come back to their own calls; on the
    // wire the values that several calls send travel once, and outputs not
    // at all.
    void batchReturnsOutputsAndStatusesToTheirCalls()
    {
        // The transaction keeps the transaction-owned lock of the middle call valid until the
        // commit releases it.
        data::Connection &connection = m_fixture->dm->ByteData;
        const qsizetype before = m_fixture->requests().size();
        QList<sql::Call> calls{insertBasketLine(kProduct, 1),
                               applicationLock(u"B2B-FISNO-1"_s, 1000), insertBasketLine(11, 1)};
        QList<sql::ExecResult> results;
        {
            data::TransactionGuard transaction(connection);
            results = connection.executeBatch(calls);
            transaction.commit();
        }
        // The lock call's status lands in its own slot, results[1], as 0 for granted at once.
        QCOMPARE(results[1].returnStatus, std::optional<int>(0));
        // Each insert's output id is compared with the line of its own product, so outputs swapped
        // between calls 0 and 2 would fail.
        for (const int call : {0, 2}) {
            const int product = call == 0 ? kProduct : 11;
            const QVariant lineId = calls[call].params.value(u"@RETURNSTKHARID");
            QVERIFY(!lineId.isNull());
            QCOMPARE(lineId.toLongLong(),
                     m_fixture->scalar(u"SELECT ID FROM AKS_BASKET WHERE STOKID=%1"_s.arg(product))
                         .toLongLong());
        }

        if (testing::currentBackend() != kSqlServerBackend)
            return;
        // Picks the request that carried all three calls. If several did, the last one wins.
        QJsonObject batch;
        for (const QJsonObject &request : requestsSince(*m_fixture, before)) {
            if (request.value(u"calls").toArray().size() == 3)
                batch = request;
        }
        // Bound names carry the call index, as @c0_cariid and @c2_stokid show. Call 2 has the same
        // customer as call 0, so @c2_cariid must be absent. No c0 or o0 name may carry the output
        // id.
        QStringList bound;
        for (const QJsonValue parameter : batch.value(u"parameters").toArray())
            bound.append(parameter.toObject().value(u"name").toString());
        QVERIFY2(bound.contains(u"@c0_cariid"_s), qPrintable(bound.join(u' ')));
        QVERIFY(bound.contains(u"@c2_stokid"_s));
        QVERIFY(!bound.contains(u"@c2_cariid"_s)); // the customer of line 0
        QVERIFY(!bound.contains(u"@c0_RETURNSTKHARID"_s, Qt::CaseInsensitive));
        QVERIFY(!bound.contains(u"@o0_RETURNSTKHARID"_s, Qt::CaseInsensitive));
        // The log of the calls still shows what each call was handed.
        const QJsonArray logged = batch.value(u"calls").toArray();
        QCOMPARE(parameterNamed(logged[2].toObject(), u"@cariid"_s).value(u"value").toString(),
                 QString::number(ErpFixture::kCustomerId));
        QCOMPARE(parameterNamed(logged[2].toObject(), u"@stokid"_s).value(u"value").toString(),
                 u"11"_s);
    }

    // Calls of 700 values each: distinct values fill a request with two of
    // them (three would pass the server's 2,100 parameters); values that
    // every call repeats are bound once, so all four go together.
    void batchIsChunkedAtTheParameterLimit_data()
    {
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<int>("requests");
        QTest::newRow("distinct values") << false << 2;
        QTest::newRow("values repeated by every call") << true << 1;
    }

    // Call c binds P0..P699 to first + i, so its sum is 700 * first + 700 * 699 / 2 = 700 * first
    // + 244650. With distinct values, call 1 has first = 700 and sums to 490000 + 244650 = 734650.
    // With repeated values every call sums to 244650.
    void batchIsChunkedAtTheParameterLimit()
    {
        QFETCH(bool, repeated);
        QFETCH(int, requests);
        constexpr int perCall = 700;
        QList<sql::Call> calls;
        for (int call = 0; call < 4; ++call) {
            QStringList terms;
            sql::ParameterList params;
            // With repeated values every call binds 0..699, so all four calls share the same 700
            // values.
            const int first = repeated ? 0 : call * perCall;
            for (int i = 0; i < perCall; ++i) {
                terms.append(u":P%1"_s.arg(i));
                params.bind(u"P%1"_s.arg(i), first + i);
            }
            calls.append(
                sql::Call::statement(u"SELECT "_s + terms.join(u'+') + u" AS S"_s, params));
        }
        const qsizetype before = m_fixture->requests().size();
        const QList<sql::ExecResult> results = m_fixture->dm->ByteData.executeBatch(calls);
        QCOMPARE(results.size(), 4);
        for (int call = 0; call < 4; ++call) {
            const qint64 first = repeated ? 0 : call * perCall;
            QCOMPARE(firstValue(results[call]), perCall * first + perCall * (perCall - 1) / 2);
        }
        if (testing::currentBackend() != kSqlServerBackend)
            return;
        const QList<QJsonObject> sent = requestsSince(*m_fixture, before);
        QCOMPARE(sent.size(), requests);
        for (const QJsonObject &request : sent) {
            // The calls must split evenly: with two requests each carries 4 / 2 = 2 calls, and
            // with one request it carries all 4.
            QCOMPARE(request.value(u"calls").toArray().size(), 4 / requests);
            // No single request may bind more parameters than sql::kBatchParameterLimit.
            QVERIFY(request.value(u"parameters").toArray().size() <= sql::kBatchParameterLimit);
        }
    }

    void batchStopsAtTheFirstFailingCall()
    {
        // The failing statement sits between two inserts. The counts below then show both that
        // execution stops and that the earlier insert is not undone.
        QList<sql::Call> calls{insertBasketLine(kProduct, 1),
                               sql::Call::statement(u"SELECT NOPE FROM CARI"_s),
                               insertBasketLine(11, 1)};
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, m_fixture->dm->ByteData.executeBatch(calls));
        // Outside a transaction the call before the failure stays done.
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE STOKID=10"_s).toInt(),
                 1);
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE STOKID=11"_s).toInt(),
                 0);
    }

    // This is the same kind of failure inside a guard. The throw leaves the try block before
    // commit, so the guard must roll back both inserts. QFAIL is reached only if executeBatch
    // returned normally.
    void failingBatchInsideTransactionLeavesNothing()
    {
        data::Connection &connection = m_fixture->dm->ByteData;
        try {
            data::TransactionGuard transaction(connection);
            QList<sql::Call> calls{insertBasketLine(kProduct, 1), insertBasketLine(11, 1),
                                   sql::Call::statement(u"SELECT NOPE FROM CARI"_s)};
            connection.executeBatch(calls);
            transaction.commit();
            QFAIL("the failing call must end the batch");
        } catch (const sql::DatabaseError &) {
        }
        QCOMPARE(basketLines(*m_fixture), 0);
        // The connection goes on serving.
        sql::Call count = countBasket();
        QCOMPARE(firstValue(connection.execute(count.text, count.params)), 0);
    }

    // Runs on both backends. The lock call is built from the demo catalogue either way, and 0
    // means granted at once.
    void applicationLockIsGrantedInsideATransaction()
    {
        data::Connection &connection = m_fixture->dm->ByteData;
        data::TransactionGuard transaction(connection);
        QCOMPARE(lockResult(connection, u"B2B-FISNO-1"_s, 1000), 0);
        transaction.commit();
    }

    // The first session takes the lock. A second session then times out on it after 100 ms (-1),
    // yet gets another resource at once (0). A third session, on its own thread, waits up to 20 s
    // and must be granted with status 1 once the first commits.
    void secondSessionWaitsForTheLock()
    {
        if (testing::currentBackend() != kSqlServerBackend)
            QSKIP("The embedded database serialises writers by its write lock instead: see "
                  "secondWriterWaitsOnTheEmbeddedDatabase.");
        data::Connection &connection = m_fixture->dm->ByteData;
        const auto other = secondConnection(*m_fixture);
        // Held in a unique_ptr so that its transaction can be ended at a chosen moment, while the
        // third session is still waiting.
        auto first = std::make_unique<data::TransactionGuard>(connection);
        QCOMPARE(lockResult(connection, u"B2B-FISNO-1"_s, 1000), 0);
        {
            // This guard never commits. Leaving the scope ends its transaction and with it the
            // lock on B2B-FISNO-2.
            data::TransactionGuard second(*other);
            QCOMPARE(lockResult(*other, u"B2B-FISNO-1"_s, 100), -1); // timed out
            QCOMPARE(lockResult(*other, u"B2B-FISNO-2"_s, 100), 0);  // another customer
        }
        // Waiting in earnest: granted once the first transaction ends.
        std::future<int> waited = std::async(std::launch::async, [this] {
            const auto third = secondConnection(*m_fixture);
            data::TransactionGuard transaction(*third);
            return lockResult(*third, u"B2B-FISNO-1"_s, 20000);
        });
        // After 300 ms the third session must still be waiting, which shows that it blocks on the
        // lock rather than failing.
        QCOMPARE(waited.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        first->commit();
        first.reset();
        // get() blocks until the third session's lock call returns.
        QCOMPARE(waited.get(), 1); // granted after waiting
    }

    // The second connection has a one-second query timeout, so its begin throws while the first
    // transaction is open instead of waiting. Once the first commits, the same connection can
    // begin.
    void secondWriterWaitsOnTheEmbeddedDatabase()
    {
        if (testing::currentBackend() == kSqlServerBackend)
            QSKIP("SQL Server takes its locks as it writes: see secondSessionWaitsForTheLock.");
        data::Connection &connection = m_fixture->dm->ByteData;
        const auto other = secondConnection(*m_fixture, 1);
        data::TransactionGuard first(connection);
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, other->beginTransaction());
        first.commit();
        data::TransactionGuard second(*other);
        QVERIFY(other->inTransaction());
    }

    // Two programs number their writes from what the database holds, one
    // after the other: under the lock (SQL Server) or the write lock taken
    // at the beginning (embedded), no number is read twice.
    void concurrentNumberingGivesConsecutiveNumbers()
    {
        // Two clients write 10 lines each. Twenty distinct numbers, the highest being 20, show
        // that no number was read twice.
        constexpr int perClient = 10;
        // The database's message when a client fails, else empty.
        const auto client = [this]() -> QString {
            const auto connection = secondConnection(*m_fixture);
            for (int i = 0; i < perClient; ++i) {
                data::TransactionGuard transaction(*connection);
                // Below zero covers both a timeout and lockResult's value for a missing status.
                if (lockResult(*connection, u"B2B-FISNO-1"_s, 20000) < 0)
                    return u"lock not granted"_s;
                sql::ParameterList none;
                // Reads the highest number and writes it plus one in the same transaction. Without
                // serialisation two clients could read the same maximum.
                const qint64 last = firstValue(connection->execute(
                    u"SELECT COALESCE(MAX(MIKTAR), 0) FROM AKS_BASKET"_s, none));
                sql::ParameterList params;
                params.bind(u"N", last + 1);
                params.bind(u"STOKID", kProduct);
                connection->execute(u"INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT) "
                                    "VALUES (:STOKID, 1, :N, 1)"_s,
                                    params);
                transaction.commit();
            }
            return {};
        };
        // Turns a DatabaseError into its message, so that a failed client is reported through
        // QVERIFY2 with the database's text.
        const auto guarded = [&client]() -> QString {
            try {
                return client();
            } catch (const sql::DatabaseError &e) {
                return e.message();
            }
        };
        // std::launch::async puts each client on its own thread, so the two run at the same time.
        std::future<QString> first = std::async(std::launch::async, guarded);
        std::future<QString> second = std::async(std::launch::async, guarded);
        const QString firstError = first.get();
        const QString secondError = second.get();
        QVERIFY2(firstError.isEmpty(), qPrintable(firstError));
        QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
        QCOMPARE(m_fixture->scalar(u"SELECT COUNT(DISTINCT MIKTAR) FROM AKS_BASKET"_s).toInt(),
                 2 * perClient);
        QCOMPARE(m_fixture->scalar(u"SELECT MAX(MIKTAR) FROM AKS_BASKET"_s).toInt(), 2 * perClient);
    }

    // After the session holding the lock is lost, another session must still obtain the lock
    // within 5 s.
    void lockOfALostSessionIsReleased()
    {
        if (testing::currentBackend() != kSqlServerBackend)
            QSKIP("Only a server connection can be lost.");
        data::Connection &connection = m_fixture->dm->ByteData;
        const auto other = secondConnection(*m_fixture);
        {
            data::TransactionGuard transaction(connection);
            QCOMPARE(lockResult(connection, u"B2B-FISNO-1"_s, 1000), 0);
            // The simulator drops the next request, SELECT 1. Leaving the scope then ends the
            // guard on the lost session.
            dropRequestsFromNow({1});
            QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, connection.execute(u"SELECT 1"_s, {}));
        }
        // Granted at once or as soon as the server has noticed the loss.
        data::TransactionGuard transaction(*other);
        // Accepts both 0, granted at once, and 1, granted after waiting.
        QVERIFY(lockResult(*other, u"B2B-FISNO-1"_s, 5000) >= 0);
    }

    // The simulator drops the connection at the request after the insert.
    void lostSessionInsideTransactionLeavesNothing()
    {
        if (testing::currentBackend() != kSqlServerBackend)
            QSKIP("Only a server connection can be lost.");
        data::Connection &connection = m_fixture->dm->ByteData;
        try {
            data::TransactionGuard transaction(connection);
            sql::Call insert = insertBasketLine(kProduct, 1);
            connection.callProcedure(insert.text, insert.params);
            // The next request from here is the commit itself.
            dropRequestsFromNow({1});
            transaction.commit();
            QFAIL("the commit's answer never came");
        } catch (const sql::DatabaseError &e) {
            // "Commit sent, answer lost": not a refusal.
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
            // A lost commit still leaves the connection outside any transaction.
            QVERIFY(!connection.inTransaction());
        }
        // The server dropped the session and its transaction with it.
        QCOMPARE(basketLines(*m_fixture), 0);
        sql::Call count = countBasket();
        // The same connection answers again afterwards, and counts no lines.
        QCOMPARE(firstValue(connection.execute(count.text, count.params)), 0);
    }

    // The dropped read must reach the caller as a normal answer, 0. The first logged entry is the
    // drop, a login follows somewhere, and the last entry is the same statement sent again.
    void lostReadIsAnsweredOnTheNewSession()
    {
        if (testing::currentBackend() != kSqlServerBackend)
            QSKIP("Only a server connection can be lost.");
        data::Connection &connection = m_fixture->dm->ByteData;
        const qsizetype before = m_fixture->requests().size();
        dropRequestsFromNow({1});
        sql::Call count = countBasket();
        QCOMPARE(firstValue(connection.execute(count.text, count.params)), 0);
        const QList<QJsonObject> sent = requestsSince(*m_fixture, before);
        QCOMPARE(sent.first().value(u"fault").toString(), u"drop"_s);
        // Asked again after a new login.
        QCOMPARE(sent.last().value(u"statement").toString(),
                 u"SELECT COUNT(*) AS N FROM AKS_BASKET WHERE CARIID=@CID"_s);
        QVERIFY(std::any_of(sent.cbegin(), sent.cend(), [](const QJsonObject &request) {
            return request.value(u"kind").toString() == u"login";
        }));
    }

    // A lost write surfaces as isConnectionLost instead of being sent again, unlike the read
    // above. The connection is open again afterwards, and exactly one basket line exists.
    void lostWriteIsNotRepeated()
    {
        if (testing::currentBackend() != kSqlServerBackend)
            QSKIP("Only a server connection can be lost.");
        data::Connection &connection = m_fixture->dm->ByteData;
        // The insert's answer is lost after the simulator has done it.
        dropRequestsFromNow({2});
        sql::Call insert = insertBasketLine(kProduct, 1);
        connection.callProcedure(insert.text, insert.params);
        try {
            sql::Call again = insertBasketLine(11, 1);
            connection.callProcedure(again.text, again.params);
            QFAIL("the dropped request must fail");
        } catch (const sql::DatabaseError &e) {
            QVERIFY(e.isConnectionLost());
        }
        QVERIFY(connection.isOpen()); // reopened for the next action
        QCOMPARE(basketLines(*m_fixture), 1);
    }

    // A query the dealer gave up on ends at once: the embedded database
    // interrupts the statement, SQL Server's session is shut down and the
    // next command runs on a new one.
    void aLongQueryIsCancelledAndTheSessionGoesOn()
    {
        // The recursive count to 30,000,000 is meant to run long enough to be cancelled after 200
        // ms. The answer handler must still run and see the request as cancelled. The same
        // connection then serves an insert and counts 1.
        data::Connection &connection = m_fixture->dm->ByteData;
        QObject screen;
        bool arrived = false;
        bool cancelled = false;
        const data::Worker::Ticket ticket = data::request(
            connection, &screen,
            [](data::Connection &session) {
                return firstValue(session.execute(
                    u"WITH C (X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 30000000) "
                    "SELECT COUNT(*) AS N FROM C"_s,
                    {}));
            },
            [&](data::Answer<qint64> &answer) {
                arrived = true;
                cancelled = answer.isCancelled();
            });
        QTest::qWait(200);
        // cancel must return true for a request that is still running.
        QVERIFY(connection.worker().cancel(ticket));
        QTRY_VERIFY(arrived);
        QVERIFY(cancelled);

        sql::Call insert = insertBasketLine(kProduct, 1);
        connection.callProcedure(insert.text, insert.params);
        sql::Call count = countBasket();
        QCOMPARE(firstValue(connection.execute(count.text, count.params)), 1);
    }

private:
    // Drops the requests that are the given steps from now (1 = the next one).
    void dropRequestsFromNow(const QList<int> &steps)
    {
        // Turns relative steps into absolute request numbers by adding the simulator's current
        // request count. For example, after 40 requests step 1 drops request 41.
        erpsim::FaultPlan faults;
        for (int step : steps)
            faults.drops.insert(m_fixture->simulator()->requestCount() + step);
        m_fixture->simulator()->addFaults(faults);
    }

    // Recreated by init and destroyed by cleanup for every test.
    std::unique_ptr<ErpFixture> m_fixture;
};

QTEST_GUILESS_MAIN(tst_Transactions)
#include "tst_transactions.moc"
