/*
 * Tests the dataset layer against a fake backend whose answers each test supplies through a
 * callback, so field typing, posting, master/detail reads and command time-outs can be checked
 * without a database. The helpers build answers: table declares every column as floating,
 * answerWith wraps one result set as an execute result, and storedColumns lists the columns a
 * dataset's field list demands. Each test builds a Fixture, sets backend.answer, drives the data
 * module's datasets, then reads what the backend recorded in statements, parameters and
 * commandTimeouts. The follower tests engage backend.hold to keep a read waiting on the worker
 * while the master row moves.
 */
#include "data/datamodule.h"
#include "data/datasetmodel.h"
#include "data/detailfollower.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "fakebackend.h"
#include "heldsession.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

using namespace Qt::StringLiterals;

using namespace b2b;
using sql::Decimal;

namespace {

// Every column is declared floating whatever its values, so any stricter type a test sees, such as
// TUTAR as a Decimal, comes from the dataset's field list and not from the answer.
sql::ResultSet table(const QStringList &columns, const QList<QVariantList> &rows)
{
    sql::ResultSet set;
    for (const QString &name : columns)
        set.columns.append(sql::Column{name, sql::TypeInfo::floating()});
    set.rows = rows;
    return set;
}

// Gives one result set as the whole answer, the shape a single SELECT returns.
sql::ExecResult answerWith(const sql::ResultSet &set)
{
    sql::ExecResult result;
    result.resultSets.append(set);
    return result;
}

// Builds a Decimal from text, so amounts such as 1500.25 reach the dataset as exact decimals, the
// way a backend hands over money columns.
QVariant dec(const char *text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

// The columns a statement must return for the dataset's field list.
QStringList storedColumns(const data::Dataset &dataset)
{
    QStringList names;
    for (const data::FieldDef &field : dataset.fieldList()) {
        // Calculated fields are skipped because the answer never carries them: in balance only
        // BORC_TUTAR and ALACAK_TUTAR are set, yet TOTAL still reads -499.75, so it is derived on
        // the client.
        if (!field.calculated)
            names.append(field.name);
    }
    return names;
}

// One data module over a fake backend whose answers the test sets.
struct Fixture {
    // The test keeps this handle to set answers and read what was sent, while the data module
    // reaches the same backend through its factory. Declared first, it is built before dm and
    // destroyed after it.
    test::FakeBackend::Shared backend;
    data::TDM dm{test::fakeFactory(backend)};
};

} // namespace

class tst_Dataset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registered once before any case, so that Decimal values can travel in QVariants and their
    // meta types can be compared.
    void initTestCase() { sql::registerDecimalMetaType(); }

    void balance_data()
    {
        QTest::addColumn<QVariantList>("row"); // BORC_TUTAR, ALACAK_TUTAR; empty = no row
        QTest::addColumn<double>("total");
        // Debit minus credit: 1500.25 - 2000 = -499.75. A debit-only row keeps its plain doubles,
        // nulls count as zero, and no row at all gives 0.
        QTest::newRow("credit") << QVariantList{dec("1500.25"), dec("2000")} << -499.75;
        QTest::newRow("debit") << QVariantList{1234.567, 0.0} << 1234.567;
        QTest::newRow("both null") << QVariantList{QVariant(), QVariant()} << 0.0;
        QTest::newRow("no running-total row") << QVariantList{} << 0.0;
    }

    void balance()
    {
        QFETCH(QVariantList, row);
        QFETCH(double, total);
        Fixture f;
        const QStringList columns = storedColumns(f.dm.CariAylik);
        // Builds a row exactly as wide as the field list demands, leaving every column except the
        // two amounts null, so the open passes the column check.
        f.backend.answer = [&](const QString &, const sql::ParameterList &) {
            QList<QVariantList> rows;
            if (!row.isEmpty()) {
                // A list of columns.size() null QVariants, filled by position through indexOf.
                QVariantList values(columns.size());
                values[columns.indexOf(u"BORC_TUTAR"_s)] = row[0];
                values[columns.indexOf(u"ALACAK_TUTAR"_s)] = row[1];
                rows.append(values);
            }
            return answerWith(table(columns, rows));
        };
        f.dm.CariAylik.setSql(
            u"SELECT * FROM CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:CARIID"_s);
        f.dm.CariAylik.setParam(u"CARIID", 7);
        f.dm.CariAylik.open();
        // The dataset's TOTAL field and the module's customerBalance must agree for every row
        // shape.
        QCOMPARE(f.dm.CariAylik.fieldByName(u"TOTAL").toDouble(), total);
        QCOMPARE(f.dm.customerBalance(), total);
    }

    void fieldListTypesAndRequiresItsColumns()
    {
        Fixture f;
        // The answer adds EXTRA, which the field list does not name, and sends plain numbers,
        // which the field list must turn into Decimals of its own scale.
        f.backend.answer = [](const QString &, const sql::ParameterList &) {
            return answerWith(
                table({u"ID"_s, u"FISNO"_s, u"FISTAR"_s, u"KOD"_s, u"ADI"_s, u"MIKTAR"_s,
                       u"FIYAT"_s, u"TUTAR"_s, u"NETTUTAR"_s, u"ISKONTO1"_s, u"ISKONTO2"_s,
                       u"ISKONTO3"_s, u"ISKONTO4"_s, u"ISKONTO5"_s, u"EXTRA"_s},
                      {{1, u"F1"_s, QDateTime(), u"K"_s, u"A"_s, 2.5, 19.999, 49.9975, 45.0, 10, 5,
                        0, 0, 0, u"x"_s}}));
        };
        data::Query &history = f.dm.StokAnaliz;
        history.setParam(u"CARIID", 1);
        history.setParam(u"KARTID", 2);
        history.open();
        QVERIFY(!history.hasField(u"EXTRA")); // exactly the listed columns
        const QVariant amount = history.fieldByName(u"TUTAR");
        QCOMPARE(amount.metaType(), QMetaType::fromType<Decimal>());
        QCOMPARE(amount.value<Decimal>().toString(), u"49.9975"_s); // decimal(18,4)
        // An integer 10 comes out as "10.00", so ISKONTO1 carries two decimal places set by the
        // field list.
        QCOMPARE(history.fieldByName(u"ISKONTO1").value<Decimal>().toString(), u"10.00"_s);

        // This answer lacks every listed column except FISNO, so the open must fail with an error
        // naming a missing column and must leave the dataset closed.
        f.backend.answer = [](const QString &, const sql::ParameterList &) {
            return answerWith(table({u"FISNO"_s}, {}));
        };
        history.close();
        try {
            history.open();
            QFAIL("a result without a listed column must not open");
        } catch (const sql::DatabaseError &e) {
            QVERIFY2(e.message().contains(u"FISTAR"), qPrintable(e.message()));
        }
        QVERIFY(!history.isOpen());
    }

    void openingAnOpenDatasetDoesNotRerun()
    {
        Fixture f;
        f.backend.answer = [](const QString &, const sql::ParameterList &) {
            return answerWith(table({u"ID"_s}, {{1}, {2}}));
        };
        f.dm.General.setSql(u"SELECT ID FROM X"_s);
        f.dm.General.open();
        f.dm.General.next();
        // A second open of an open dataset is a no-op: one statement in total, and the cursor
        // stays on the zero-based row 1 that next() moved to.
        f.dm.General.open();
        QCOMPARE(f.backend.statements.size(), 1);
        QCOMPARE(f.dm.General.recNo(), 1);
    }

    void emptyDatasetReadsNull()
    {
        Fixture f;
        f.backend.answer = [](const QString &, const sql::ParameterList &) {
            return answerWith(table({u"ID"_s, u"KOD"_s}, {}));
        };
        f.dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
        f.dm.Cari.setParam(u"CODE", u"YOK"_s);
        f.dm.Cari.open();
        QVERIFY(f.dm.Cari.isEmpty());
        QVERIFY(f.dm.Cari.eof());
        QVERIFY(f.dm.Cari.fieldByName(u"KOD").isNull());
        // A known field reads null on an empty dataset, but an unknown name still throws, so typos
        // are not hidden by an empty result.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, f.dm.Cari.fieldByName(u"NO_SUCH_FIELD"));
        // The backend records each call's parameters, so the last entry shows the CODE that was
        // bound.
        QCOMPARE(f.backend.parameters.last().value(u"CODE").toString(), u"YOK"_s);
    }

    void basketPostStoresTheLineAmount()
    {
        Fixture f;
        const QStringList columns = storedColumns(f.dm.BasketGet);
        // UPDATE statements get an empty result. Every other statement gets the one basket row
        // with ID 42, quantity 2, price 10.5 and amount 21.
        f.backend.answer = [&](const QString &statement, const sql::ParameterList &) {
            if (statement.startsWith(u"UPDATE"))
                return sql::ExecResult{};
            QVariantList row(columns.size());
            row[columns.indexOf(u"ID"_s)] = 42;
            row[columns.indexOf(u"MIKTAR"_s)] = 2.0;
            row[columns.indexOf(u"FIYAT"_s)] = 10.5;
            row[columns.indexOf(u"TUTAR"_s)] = 21.0;
            return answerWith(table(columns, {row}));
        };
        f.dm.BasketGet.setSql(u"SELECT ..."_s);
        f.dm.BasketGet.open();
        // Changing MIKTAR to 3 makes post derive TUTAR = 3 × 10.5 = 31.5, which is sent as a
        // decimal with six places, "31.500000", and keyed on ID 42 through KEY__.
        f.dm.BasketGet.setFieldValue(u"MIKTAR", 3);
        f.dm.BasketGet.post();

        // Only the changed field and the amount derived from it are written, and the row is
        // addressed by its key alone.
        QCOMPARE(f.backend.statements.last(),
                 u"UPDATE AKS_BASKET SET MIKTAR=:MIKTAR,TUTAR=:TUTAR WHERE ID=:KEY__"_s);
        const sql::ParameterList &sent = f.backend.parameters.last();
        QCOMPARE(sent.value(u"TUTAR").value<Decimal>().toString(), u"31.500000"_s);
        QCOMPARE(sent.value(u"KEY__").toInt(), 42);
        QCOMPARE(f.dm.BasketGet.fieldByName(u"TUTAR").toDouble(), 31.5);

        // Computed columns are the database's: the dealer cannot change them.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, f.dm.BasketGet.setFieldValue(u"KDVTOPLAM", 1));
    }

    // The update reached no row: another client deleted it. The dataset
    // takes the change back rather than show a value stored nowhere.
    void postThatReachesNoRow_data()
    {
        // With 1 the row was written. With 0 the row was reached by nothing, so post returns false
        // and the old values come back. With -1 the backend gave no count, and the post is taken
        // as written.
        QTest::addColumn<qint64>("rowsAffected");
        QTest::addColumn<bool>("written");
        QTest::newRow("one row") << qint64(1) << true;
        QTest::newRow("no row") << qint64(0) << false;
        QTest::newRow("not counted") << qint64(-1) << true;
    }

    void postThatReachesNoRow()
    {
        QFETCH(qint64, rowsAffected);
        QFETCH(bool, written);
        Fixture f;
        const QStringList columns = storedColumns(f.dm.BasketGet);
        f.backend.answer = [&](const QString &statement, const sql::ParameterList &) {
            if (statement.startsWith(u"UPDATE")) {
                sql::ExecResult result;
                result.rowsAffected = rowsAffected;
                return result;
            }
            QVariantList row(columns.size());
            row[columns.indexOf(u"ID"_s)] = 42;
            row[columns.indexOf(u"MIKTAR"_s)] = 2.0;
            row[columns.indexOf(u"FIYAT"_s)] = 10.5;
            row[columns.indexOf(u"TUTAR"_s)] = 21.0;
            return answerWith(table(columns, {row}));
        };
        f.dm.BasketGet.setSql(u"SELECT ..."_s);
        f.dm.BasketGet.open();
        QSignalSpy updated(&f.dm.BasketGet, &data::Dataset::rowUpdated);
        f.dm.BasketGet.setFieldValue(u"MIKTAR", 3);

        // Whatever the outcome, the pending change is gone afterwards, and rowUpdated fires only
        // when the write is taken as done.
        QCOMPARE(f.dm.BasketGet.post(), written);

        QVERIFY(!f.dm.BasketGet.isModified());
        QCOMPARE(updated.size(), written ? 1 : 0);
        QCOMPARE(f.dm.BasketGet.fieldByName(u"MIKTAR").toDouble(), written ? 3.0 : 2.0);
        QCOMPARE(f.dm.BasketGet.fieldByName(u"TUTAR").toDouble(), written ? 31.5 : 21.0);
    }

    void detailFollowsMasterRow()
    {
        Fixture f;
        // The detail answer echoes the master's ID parameter as FISID, so the FISID shown tells
        // which master row the lines were read for.
        f.backend.answer = [](const QString &statement, const sql::ParameterList &params) {
            if (statement.contains(u"FROM SIP_HAR"))
                return answerWith(table({u"FISID"_s}, {{params.value(u"ID")}}));
            return answerWith(table({u"ID"_s}, {{10}, {11}}));
        };
        // Empty field lists let both datasets open on the one-column answers given here.
        f.dm.GetSiparis.setFieldList({});
        f.dm.GetSiparisDt.setFieldList({});
        f.dm.GetSiparis.open();
        f.dm.GetSiparisDt.open();
        QCOMPARE(f.dm.GetSiparisDt.fieldByName(u"FISID").toInt(), 10);
        // Without a follower the detail re-reads as soon as the master moves, here for order 11.
        f.dm.GetSiparis.next();
        QCOMPARE(f.dm.GetSiparisDt.fieldByName(u"FISID").toInt(), 11);
    }

    // A follower reads the lines off the GUI thread. The read of an order
    // the dealer has left is dropped and the order now current is read;
    // the read of one the dealer is on again is loaded.
    void followerLoadsOnlyTheCurrentMastersRows_data()
    {
        QTest::addColumn<QList<int>>("moves"); // master rows visited while the first read waits
        QTest::addColumn<int>("shown");        // FISID of the rows finally shown
        QTest::addColumn<int>("reads");
        // Moving to row 1 while order 10's read is held drops that answer and reads order 11, two
        // reads in all. Moving to 1 and back to 0 makes the held read current again, so it is
        // loaded and nothing else is read.
        QTest::newRow("moved on") << QList<int>{1} << 11 << 2;
        QTest::newRow("moved on and back") << QList<int>{1, 0} << 10 << 1;
    }
    void followerLoadsOnlyTheCurrentMastersRows()
    {
        QFETCH(QList<int>, moves);
        QFETCH(int, shown);
        QFETCH(int, reads);
        Fixture f;
        // Atomic because the backend answers on the follower's worker thread while the test reads
        // the count on its own thread.
        std::atomic<int> lineReads = 0;
        f.backend.answer = [&lineReads](const QString &statement,
                                        const sql::ParameterList &params) {
            if (!statement.contains(u"FROM SIP_HAR"))
                return answerWith(table({u"ID"_s}, {{10}, {11}}));
            ++lineReads;
            return answerWith(table({u"FISID"_s}, {{params.value(u"ID")}}));
        };
        f.dm.GetSiparis.setFieldList({});
        f.dm.GetSiparisDt.setFieldList({});
        f.dm.GetSiparis.open();
        data::DetailFollower follower(f.dm.ByteData, f.dm.GetSiparisDt);
        QSignalSpy opened(&f.dm.GetSiparisDt, &data::Dataset::opened);
        // While engaged, backend calls wait until release. The scope guard releases them even when
        // a QTRY check fails, so the worker is never left blocked.
        f.backend.hold.engage();
        const auto letGo = qScopeGuard([&f] { f.backend.hold.release(); });
        follower.refresh(); // order 10's lines, held
        QTRY_COMPARE(f.backend.hold.waiting(), 1);
        for (const int row : moves)
            f.dm.GetSiparis.setRecNo(row);
        // While the first read is held, nothing has been loaded into the detail yet.
        QVERIFY(!f.dm.GetSiparisDt.isOpen());
        f.backend.hold.release();
        QTRY_VERIFY(f.dm.GetSiparisDt.isOpen());
        QTRY_VERIFY(!follower.isReading());
        // However many reads ran, exactly one answer is applied to the detail.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(f.dm.GetSiparisDt.fieldByName(u"FISID").toInt(), shown);
        QCOMPARE(lineReads.load(), reads);
    }

    // A follower that is gone (its screen closed) loads nothing, and the
    // detail follows its master by itself again.
    void followerOfAClosedScreenLoadsNothing()
    {
        Fixture f;
        f.backend.answer = [](const QString &statement, const sql::ParameterList &params) {
            if (statement.contains(u"FROM SIP_HAR"))
                return answerWith(table({u"FISID"_s}, {{params.value(u"ID")}}));
            return answerWith(table({u"ID"_s}, {{10}, {11}}));
        };
        f.dm.GetSiparis.setFieldList({});
        f.dm.GetSiparisDt.setFieldList({});
        f.dm.GetSiparis.open();
        auto screen = std::make_unique<QObject>();
        // Parented to the screen, so resetting the screen deletes the follower while its read is
        // still held.
        auto *follower = new data::DetailFollower(f.dm.ByteData, f.dm.GetSiparisDt, screen.get());
        QSignalSpy opened(&f.dm.GetSiparisDt, &data::Dataset::opened);
        f.backend.hold.engage();
        const auto letGo = qScopeGuard([&f] { f.backend.hold.release(); });
        follower->refresh();
        QTRY_COMPARE(f.backend.hold.waiting(), 1);
        screen.reset();
        f.backend.hold.release();
        // Lets any answer already queued be delivered before checking that none of them opened the
        // detail.
        QVERIFY(test::waitForEarlierAnswers(f.dm.ByteData));
        QCOMPARE(opened.size(), 0);

        // With the follower gone, the detail opened directly follows the master to order 11 on its
        // own.
        f.dm.GetSiparisDt.open();
        f.dm.GetSiparis.next();
        QCOMPARE(f.dm.GetSiparisDt.fieldByName(u"FISID").toInt(), 11);
    }

    // The request half snapshots the parameters; the answer replaces the
    // rows shown until it arrives.
    void openInTwoSteps()
    {
        Fixture f;
        f.backend.answer = [](const QString &, const sql::ParameterList &params) {
            return answerWith(table({u"ID"_s}, {{params.value(u"ID")}}));
        };
        data::Query &query = f.dm.General;
        query.setSql(u"SELECT :ID AS ID"_s);
        query.setParam(u"ID", 1);
        query.open();
        QCOMPARE(query.fieldByName(u"ID").toInt(), 1);

        query.setParam(u"ID", 2);
        // The request snapshots the parameters at ID 2, so setting ID 3 afterwards does not reach
        // the statement that runs.
        const data::Fetch request = query.fetchRequest();
        query.setParam(u"ID", 3); // the dealer typed on while it ran
        // Running the request only reads. The dataset keeps showing ID 1 until applyFetch swaps in
        // the new rows.
        data::Fetched answer = request.run(f.dm.ByteData);
        QCOMPARE(query.fieldByName(u"ID").toInt(), 1); // shown until the answer is applied

        QSignalSpy closed(&query, &data::Dataset::closed);
        QSignalSpy opened(&query, &data::Dataset::opened);
        query.applyFetch(std::move(answer));
        // Applying an answer closes and reopens the dataset, one signal each, so views over it
        // reset once.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(opened.size(), 1);
        QVERIFY(query.isOpen());
        QCOMPARE(query.fieldByName(u"ID").toInt(), 2);
    }

    void procedureDeclarations_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Each row names a stored-procedure child by object name and checks how many parameters it
        // declares, together with the first and last names, which pins their order.
        QTest::newRow("stoksearch") << "TESTARA" << 3 << "@RETURN_VALUE"
                                    << "@SFIELD";
        QTest::newRow("stoksearchALL") << "cumleayir" << 12 << "@RETURN_VALUE"
                                       << "@SFIELD10";
        QTest::newRow("stoksearchCATEGORY") << "categorysearch" << 11 << "@RETURN_VALUE"
                                            << "@SFIELD9";
        QTest::newRow("reklamsearch") << "reklamurun" << 2 << "@carigrupid"
                                      << "@SFIELD";
        QTest::newRow("basket insert") << "BasketInsert" << 20 << "@INSUPD"
                                       << "@RETURNSTKHARID";
        QTest::newRow("order header") << "SiparisMaster" << 51 << "@TIP"
                                      << "@RETURNID";
        QTest::newRow("order line") << "SiparisDetail" << 52 << "@RETURN_VALUE"
                                    << "@RETURNID";
        QTest::newRow("user slot") << "UserReg" << 8 << "@INSUPD"
                                   << "@ADISOYADI";
    }

    void procedureDeclarations()
    {
        QFETCH(QString, dataset);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Fixture f;
        auto *proc = f.dm.findChild<data::StoredProc *>(dataset);
        QVERIFY(proc);
        const auto &items = proc->params().items();
        QCOMPARE(items.size(), count);
        QCOMPARE(items.first().spec.name, first);
        QCOMPARE(items.last().spec.name, last);
    }

    // Each command carries its own dataset's time-out: the criteria search's
    // long one never carries over to the commands after it.
    void commandTimeoutsReachTheBackend()
    {
        Fixture f;
        // One time-out per command, in order: categorysearch opens with 50000, TESTARA with 0,
        // General's statement with 5, and categorysearch's procedure with 50000 again, so no value
        // carries over to the next command.
        f.dm.categorysearch.setFieldList({});
        f.dm.TESTARA.setFieldList({});
        f.dm.categorysearch.open();
        f.dm.TESTARA.open();
        f.dm.General.setSql(u"UPDATE STOK SET ADI=ADI"_s);
        f.dm.General.setCommandTimeout(5);
        f.dm.General.execSql();
        f.dm.categorysearch.execProc();
        QCOMPARE(f.backend.commandTimeouts, (QList<int>{50000, 0, 5, 50000}));
    }

    void modelFollowsDataset()
    {
        Fixture f;
        f.backend.answer = [](const QString &, const sql::ParameterList &) {
            return answerWith(
                table({u"ID"_s, u"ADI"_s}, {{1, u"FREN BALATASI"_s}, {2, u"YAĞ FİLTRESİ"_s}}));
        };
        // The model is built before the statement is set, so it must follow the dataset's open and
        // close by itself. The tester checks the model's invariants throughout.
        data::DatasetModel model(f.dm.General);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.dm.General.setSql(u"SELECT ID, ADI FROM STOK"_s);
        f.dm.General.open();
        QCOMPARE(model.rowCount(), 2);
        // Column headers come from the field names of the answer.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"ADI"_s);
        QCOMPARE(model.index(1, 1).data().toString(), u"YAĞ FİLTRESİ"_s);
        f.dm.General.close();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_Dataset)
#include "tst_dataset.moc"
