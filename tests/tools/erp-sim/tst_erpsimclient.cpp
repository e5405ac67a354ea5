// The client's SQL Server backend (FreeTDS db-lib over TCP) against the
// simulator serving a demo ERP database: logins, statements, procedures,
// the value types both ways, faults, and FreeTDS's own tsql.

#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedure.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoseed.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sqlite/sqlitebackend.h"
#include "data/tds/tdsbackend.h"
#include "simulatortls.h"
#include "tools/erp-sim/server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

using namespace b2b;
using sql::Decimal;

namespace {

// Both sides use this account: startServer gives it to the simulator and profile() gives it to the
// client. The password contains a letter outside ASCII, and wrongPasswordIsRefused checks that it
// never appears in the request log.
const QString kUser = QStringLiteral("b2b");
const QString kPassword = QStringLiteral("Gizli.Şifre1");

// Reads the simulator's request log, one JSON object per line. If the file is missing or
// unreadable, the result is an empty list, so every check built on it sees no requests. A line
// that is not a JSON object becomes an empty object rather than being dropped.
QList<QJsonObject> readLog(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        // trimmed() removes the line break; a blank line, such as one left at the end of the file,
        // is skipped.
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

// The parameter of that name in a logged request.
QJsonObject loggedParameter(const QJsonObject &request, const QString &name)
{
    // Parameter names are compared without regard to case. If no name matches, the result is an
    // empty object, so a following value(...).toString() gives an empty text and the QCOMPARE
    // fails with a readable difference instead of crashing.
    for (const QJsonValue parameter : request.value(u"parameters").toArray()) {
        if (parameter.toObject().value(u"name").toString().compare(name, Qt::CaseInsensitive) == 0)
            return parameter.toObject();
    }
    return {};
}

} // namespace

// Every case starts its own simulator over the single demo database created in initTestCase and
// gets its own log file from init(). cleanup() then stops that simulator and checks how each
// logged request travelled. Cases that write (the update, the order, the picture, the basket
// lines) change the shared database for the cases after them, so later checks count relative to
// what they find.
class tst_ErpSimClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Created once for the whole run. The fixed product counts and reference date make the
        // seeded rows the same on every run.
        m_database = m_dir.filePath(u"demo.sqlite"_s);
        demo::SeedOptions seed;
        seed.products = 200;
        seed.picturedProducts = 8;
        seed.referenceDate = QDate(2024, 9, 17);
        demo::createDemoDatabase(m_database, seed);
    }

    // Each case logs to a file of its own, for example requests-1.log for the first case to run,
    // so lastRequest, requests and callOf see only that case's traffic.
    void init() { m_logPath = m_dir.filePath(u"requests-%1.log"_s.arg(++m_logNumber)); }

    // Every case's session travelled as the run says: in the encrypted run
    // every request from the LOGIN7 on arrived inside TLS, in the plain run none.
    void cleanup()
    {
        // Cases that never call startServer, such as the tsql case that runs the simulator as a
        // separate program, leave m_server null and skip the encryption check. The in-process
        // server is destroyed before its log is read.
        const bool ownServer = m_server != nullptr;
        m_server.reset();
        // After a failure the log check is skipped, so the case reports only its first failure.
        if (!ownServer || QTest::currentTestFailed())
            return;
        for (const QJsonObject &entry : readLog(m_logPath)) {
            const QString kind = entry.value(u"kind").toString();
            // The prelogin and the TLS handshake travel before any encryption exists, and "closed"
            // marks the end of a session rather than a request.
            if (kind == u"prelogin" || kind == u"tls" || kind == u"closed")
                continue;
            QVERIFY2(entry.value(u"encrypted").toBool() == testing::SimulatorTls::enabled(),
                     qPrintable(kind));
        }
    }

    // A named :CODE in the statement reaches the server rewritten as @CODE inside an sp_executesql
    // call, and the column types come back from the server's own metadata.
    void statementWithNamedParameters()
    {
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        sql::ParameterList params;
        params.bind(u"CODE", demo::kDemoDealerCode.toString());
        const sql::ExecResult result =
            db.execute(u"SELECT ID, KOD, ADI FROM CARI WHERE KOD = :CODE"_s, params);
        QCOMPARE(result.resultSets.size(), 1);
        const sql::ResultSet &set = result.resultSets.first();
        QCOMPARE(set.rows.size(), 1);
        QCOMPARE(set.rows[0][set.columnIndex(u"KOD")].toString(), demo::kDemoDealerCode.toString());
        QCOMPARE(set.columns[set.columnIndex(u"ID")].type, sql::TypeInfo::integer());
        QCOMPARE(set.columns[set.columnIndex(u"KOD")].type, sql::TypeInfo::text(25));

        const QJsonObject request = lastRequest(u"rpc");
        QCOMPARE(request.value(u"procedure").toString(), u"sp_executesql"_s);
        QCOMPARE(request.value(u"statement").toString(),
                 u"SELECT ID, KOD, ADI FROM CARI WHERE KOD = @CODE"_s);
        const QJsonObject code = loggedParameter(request, u"@CODE"_s);
        // A parameter bound without a spec travels as Unicode text; the log records the declared
        // type the client chose.
        QCOMPARE(code.value(u"type").toString(), u"nvarchar(16)"_s);
        QCOMPARE(code.value(u"value").toString(), demo::kDemoDealerCode.toString());
    }

    // The UPDATE changes a column of the demo dealer in the shared database; the case only checks
    // that one row was counted and that no result set came back.
    void dataChangeCountsRows()
    {
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        sql::ParameterList params;
        params.bind(u"CODE", demo::kDemoDealerCode.toString());
        params.bind(u"NOTE", u"şube notu"_s);
        const sql::ExecResult result =
            db.execute(u"UPDATE CARI SET OZELALAN1 = :NOTE WHERE KOD = :CODE"_s, params);
        QCOMPARE(result.rowsAffected, 1);
        QVERIFY(result.resultSets.isEmpty());
    }

    // The search procedure answers through the simulator exactly as the
    // embedded backend answers on the same file.
    void searchProcedureMatchesEmbedded()
    {
        startServer();
        const auto remoteBackend = connectedBackend();
        tds::TdsBackend &remote = *remoteBackend;
        // The embedded backend opens the same file the simulator serves, so both sides answer from
        // identical data.
        sqlite::SqliteBackend local(m_database, demo::demoCatalog());
        local.open();

        const QList<sql::ParamSpec> specs{demo::returnValue(),
                                          demo::input(u"@carigrupid"_s, sql::TypeInfo::integer()),
                                          demo::input(u"@SFIELD"_s, sql::TypeInfo::byteText(200))};
        sql::ParameterList remoteParams(specs);
        remoteParams.set(u"@carigrupid", 1);
        remoteParams.set(u"@SFIELD", u"FREN"_s);
        // The copy is taken before either call because callProcedure writes output values such as
        // @RETURN_VALUE back into the list it is given.
        sql::ParameterList localParams = remoteParams;

        const sql::ExecResult viaServer = remote.callProcedure(u"stoksearch"_s, remoteParams);
        const sql::ExecResult embedded = local.callProcedure(u"stoksearch"_s, localParams);
        QCOMPARE(viaServer.resultSets.size(), embedded.resultSets.size());
        const sql::ResultSet &got = viaServer.resultSets.first();
        const sql::ResultSet &expected = embedded.resultSets.first();
        QVERIFY(!expected.rows.isEmpty());
        QCOMPARE(got.rows.size(), expected.rows.size());
        QCOMPARE(got.columns.size(), expected.columns.size());
        for (qsizetype column = 0; column < expected.columns.size(); ++column)
            QCOMPARE(got.columns[column].name, expected.columns[column].name);
        for (qsizetype row = 0; row < expected.rows.size(); ++row) {
            for (qsizetype column = 0; column < expected.columns.size(); ++column) {
                const QVariant a = got.rows[row][column];
                const QVariant b = expected.rows[row][column];
                // A cell matches when the variants compare equal or, failing that, when their text
                // forms are the same, so a value carried in a different variant type by each
                // backend still counts as equal.
                QVERIFY2(a == b || a.toString() == b.toString(),
                         qPrintable(u"row %1 %2: %3 != %4"_s.arg(row).arg(
                             expected.columns[column].name, a.toString(), b.toString())));
            }
        }
        // The return status appears twice: once in the result and once as the @RETURN_VALUE output
        // written back into the parameter list.
        QCOMPARE(viaServer.returnStatus, std::optional<int>(0));
        QCOMPARE(remoteParams.value(u"@RETURN_VALUE").toInt(), 0);

        const QJsonObject request = lastRequest(u"rpc");
        QCOMPARE(request.value(u"procedure").toString(), u"stoksearch"_s);
        // db-lib declares an input text by its value's length, not by the declared size.
        QCOMPARE(loggedParameter(request, u"@SFIELD"_s).value(u"type").toString(), u"varchar(4)"_s);
        QCOMPARE(loggedParameter(request, u"@carigrupid"_s).value(u"type").toString(), u"int"_s);
    }

    // Unused search words are empty texts, never NULL: db-lib would send a
    // zero-length RPC value as NULL, so such a call travels as a statement.
    void emptyWordsArriveAsEmptyTexts()
    {
        startServer();
        const auto backend = connectedBackend();
        QList<sql::ParamSpec> specs{demo::returnValue(),
                                    demo::input(u"@carigrupid"_s, sql::TypeInfo::integer())};
        // Ten search words, @SFIELD1 to @SFIELD10, each declared as single-byte text of 200.
        for (int i = 1; i <= 10; ++i)
            specs.append(demo::input(u"@SFIELD%1"_s.arg(i), sql::TypeInfo::byteText(200)));
        sql::ParameterList params(specs);
        // The group id is read through the same connection, from the demo dealer's row.
        params.set(u"@carigrupid", dealerId(*backend));
        for (int i = 1; i <= 10; ++i)
            params.set(u"@SFIELD%1"_s.arg(i), i == 1 ? u"FREN"_s : QString());

        const sql::ExecResult result = backend->callProcedure(u"stoksearchALL"_s, params);
        QVERIFY(!result.resultSets.value(0).rows.isEmpty());
        QCOMPARE(result.returnStatus, std::optional<int>(0));
        QCOMPARE(params.value(u"@RETURN_VALUE").toInt(), 0);

        const QJsonObject request = lastRequest(u"rpc");
        // Because nine words are empty, the call is sent as a statement through sp_executesql
        // rather than as a direct RPC to stoksearchALL.
        QCOMPARE(request.value(u"procedure").toString(), u"sp_executesql"_s);
        const QString statement = request.value(u"statement").toString();
        // Worked case: @SFIELD2, which is empty, is written into the statement as the literal '',
        // while @SFIELD1, holding "FREN", stays a real parameter referenced as @SFIELD1=@SFIELD1.
        QVERIFY2(statement.contains(u"@SFIELD2=''"), qPrintable(statement));
        QVERIFY2(statement.contains(u"@SFIELD1=@SFIELD1"), qPrintable(statement));
        QCOMPARE(loggedParameter(request, u"@SFIELD1"_s).value(u"value").toString(), u"FREN"_s);
    }

    // An order header: typed inputs, the input/output key and a Turkish
    // single-byte name, read back as stored.
    void orderHeaderReturnsItsKey()
    {
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        const int customerId = dealerId(db);
        const QList<sql::ParamSpec> specs{
            demo::input(u"@CARIID"_s, sql::TypeInfo::integer()),
            demo::input(u"@FISNO"_s, sql::TypeInfo::byteText(15)),
            demo::input(u"@FISTAR"_s, sql::TypeInfo::dateTime()),
            demo::input(u"@STOKTOPLAM"_s, sql::TypeInfo::decimal(18, 4)),
            demo::input(u"@CARIADI"_s, sql::TypeInfo::byteText(60)),
            demo::inputOutput(u"@RETURNID"_s, sql::TypeInfo::integer())};
        sql::ParameterList params(specs);
        params.set(u"@CARIID", customerId);
        params.set(u"@FISNO", u"B2B-000042"_s);
        // The 500 milliseconds check that the fraction of a second survives both in the stored row
        // and in the logged value 2024-09-17 14:30:15.500.
        params.set(u"@FISTAR", QDateTime(QDate(2024, 9, 17), QTime(14, 30, 15, 500)));
        // Built from text with four decimals so that it matches decimal(18,4) exactly; the log
        // must show 1234.5600 and not a rounded double.
        params.set(u"@STOKTOPLAM", QVariant::fromValue(Decimal::fromString(u"1234.5600")));
        params.set(u"@CARIADI", u"ŞİŞLİ ÇAĞRI OTO ĞÜÖ"_s);
        // Starting at -1 shows whether the procedure wrote the key: orderId > 0 below proves it
        // was overwritten, and the log shows the -1 that was sent in.
        params.set(u"@RETURNID", -1);

        const sql::ExecResult result = db.callProcedure(u"MB_SIPARIS_INSERT_MT_B2B"_s, params);
        const int orderId = params.value(u"@RETURNID").toInt();
        QVERIFY(orderId > 0);
        QCOMPARE(result.returnStatus, std::optional<int>(0));

        sql::ParameterList key;
        key.bind(u"ID", orderId);
        const sql::ResultSet stored =
            db.execute(u"SELECT FISNO, FISTAR, STOKTOPLAM, CARIADI FROM SIPARIS WHERE ID = :ID"_s,
                       key)
                .resultSets.value(0);
        QCOMPARE(stored.rows.size(), 1);
        QCOMPARE(stored.rows[0][0].toString(), u"B2B-000042"_s);
        QCOMPARE(stored.rows[0][1].toDateTime(),
                 QDateTime(QDate(2024, 9, 17), QTime(14, 30, 15, 500)));
        // The stored amount is read back as a Decimal and compared as a double, where 1234.5600
        // equals 1234.56.
        QCOMPARE(stored.rows[0][2].value<Decimal>().toDouble(), 1234.56);
        QCOMPARE(stored.rows[0][3].toString(), u"ŞİŞLİ ÇAĞRI OTO ĞÜÖ"_s);

        // callOf is used here, not lastRequest, because the SELECT above also travels as an rpc
        // (sp_executesql) and would be the last one.
        const QJsonObject request = callOf(u"MB_SIPARIS_INSERT_MT_B2B");
        QVERIFY(!request.isEmpty());
        const QJsonObject amount = loggedParameter(request, u"@STOKTOPLAM"_s);
        QCOMPARE(amount.value(u"type").toString(), u"decimal(18,4)"_s);
        QCOMPARE(amount.value(u"value").toString(), u"1234.5600"_s);
        QCOMPARE(loggedParameter(request, u"@CARIADI"_s).value(u"value").toString(),
                 u"ŞİŞLİ ÇAĞRI OTO ĞÜÖ"_s);
        QCOMPARE(loggedParameter(request, u"@FISTAR"_s).value(u"value").toString(),
                 u"2024-09-17 14:30:15.500"_s);
        const QJsonObject returnId = loggedParameter(request, u"@RETURNID"_s);
        QVERIFY(returnId.value(u"output").toBool());
        QCOMPARE(returnId.value(u"value").toString(), u"-1"_s);
    }

    void textRoundTrips_data()
    {
        // "column" names the SQL type the answer column is given; "parameterType" chooses whether
        // the parameter is sent as Unicode or single-byte text.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("parameterType");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("received");
        const QString turkish = u"Iğdır ŞİŞLİ çığ öğün ÜÇ İı"_s;
        const int unicode = int(sql::FieldType::Text);
        const int singleByte = int(sql::FieldType::ByteText);
        QTest::newRow("nvarchar") << u"NVARCHAR(60)"_s << unicode << turkish << turkish;
        QTest::newRow("varchar") << u"VARCHAR(60)"_s << singleByte << turkish << turkish;
        // The Turkish letters all fit the single-byte code page, so a single-byte parameter still
        // arrives whole in a Unicode column.
        QTest::newRow("varchar parameter into nvarchar")
            << u"NVARCHAR(60)"_s << singleByte << turkish << turkish;
        // Windows-1254 has no Greek: the server stores what it cannot hold as '?'.
        QTest::newRow("varchar outside the code page")
            << u"VARCHAR(60)"_s << unicode << u"Ω ohm €"_s << u"? ohm €"_s;
        // The Turkish sample is 26 characters long, so 300 repeats send 7,800 characters in each
        // direction.
        QTest::newRow("long nvarchar")
            << u"NVARCHAR(0)"_s << unicode << turkish.repeated(300) << turkish.repeated(300);
    }

    void textRoundTrips()
    {
        QFETCH(QString, column);
        QFETCH(int, parameterType);
        QFETCH(QString, sent);
        QFETCH(QString, received);
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        // The type has a size of 0, so only the kind of text taken from the data row decides how
        // the parameter travels.
        const sql::TypeInfo type{sql::FieldType(parameterType), 0};
        sql::ParameterList params({{u"T"_s, type}});
        params.set(u"T", sent);
        const sql::ResultSet set =
            db.execute(u"SELECT :T AS \"T::%1\""_s.arg(column), params).resultSets.value(0);
        QCOMPARE(set.rows.size(), 1);
        QCOMPARE(set.rows[0][0].toString(), received);
    }

    void decimalsAreExact_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("value");
        // The integer and fraction digits together fill the declaration: 12 + 6 = 18 here, and 26
        // + 12 = 38 in the two DECIMAL(38,12) rows.
        QTest::newRow("decimal(18,6)") << u"DECIMAL(18,6)"_s << u"123456789012.123456"_s;
        QTest::newRow("decimal(18,6) negative") << u"DECIMAL(18,6)"_s << u"-0.000001"_s;
        QTest::newRow("decimal(38,12)")
            << u"DECIMAL(38,12)"_s << u"12345678901234567890123456.123456789012"_s;
        // The largest magnitude DECIMAL(38,12) can hold: 26 nines, then 12 more after the point.
        QTest::newRow("decimal(38,12) negative")
            << u"DECIMAL(38,12)"_s << u"-99999999999999999999999999.999999999999"_s;
    }

    // Both directions without a double in between: the server's answer as
    // the client reads it, and the parameter as the server received it.
    void decimalsAreExact()
    {
        QFETCH(QString, declaration);
        QFETCH(QString, value);
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        const Decimal exact = Decimal::fromString(value);
        QVERIFY(exact.isValid());

        // The literal is part of the test's own statement text, not a value.
        const sql::ResultSet set =
            db.execute(u"SELECT '%1' AS \"D::%2\""_s.arg(value, declaration), {})
                .resultSets.value(0);
        QCOMPARE(set.rows.size(), 1);
        QCOMPARE(set.rows[0][0].value<Decimal>(), exact);

        sql::ParameterList params(
            {{u"D"_s, sql::TypeInfo::decimal(exact.precision(), exact.scale())}});
        params.set(u"D", QVariant::fromValue(exact));
        // The statement only carries @D to the server so the log can show how it arrived; its
        // result is not checked.
        db.execute(u"SELECT 1 AS ONE WHERE :D IS NOT NULL"_s, params);
        const QJsonObject sent = loggedParameter(lastRequest(u"rpc"), u"@D"_s);
        QCOMPARE(sent.value(u"value").toString(), value);
        QCOMPARE(sent.value(u"type").toString(),
                 u"decimal(%1,%2)"_s.arg(exact.precision()).arg(exact.scale()));
    }

    void dateTimesRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("value");
        // Covers the last second of a leap day, a half second, and a date before 1900.
        QTest::newRow("whole second") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        QTest::newRow("half second") << QDateTime(QDate(1999, 12, 31), QTime(12, 0, 0, 500));
        QTest::newRow("before 1900") << QDateTime(QDate(1899, 3, 1), QTime(8, 15, 0));
    }

    void dateTimesRoundTrip()
    {
        QFETCH(QDateTime, value);
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        sql::ParameterList params;
        params.bind(u"W", value);
        const sql::ResultSet set =
            db.execute(u"SELECT :W AS \"W::DATETIME\", NULL AS \"N::DATETIME\""_s, params)
                .resultSets.value(0);
        QCOMPARE(set.rows.size(), 1);
        QCOMPARE(set.rows[0][0].toDateTime(), value);
        // A NULL column still reports the DATETIME type from its alias, while its value reads as
        // null.
        QVERIFY(set.rows[0][1].isNull());
        QCOMPARE(set.columns[1].type, sql::TypeInfo::dateTime());
    }

    // A product picture of a few hundred kilobytes both ways (the (max)
    // and IMAGE types).
    void largePictureRoundTrips()
    {
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        // 300 × 1024 = 307,200 bytes.
        QByteArray picture(300 * 1024, Qt::Uninitialized);
        // The fixed seed makes the picture the same on every run, and random bytes cover all 256
        // byte values.
        QRandomGenerator generator(42);
        for (char &byte : picture)
            byte = char(generator.bounded(256));

        sql::ParameterList insert;
        insert.bind(u"NAME", u"büyük-resim.jpg"_s);
        insert.bind(u"PICTURE", picture);
        // RECORDID 999999 and the file name identify the row so the SELECT below can find it
        // again.
        QCOMPARE(db.execute(u"INSERT INTO USER_PROGRAM (RECORDID, PARAMETRE, PROGRAM_ADI, RESIM) "
                            "VALUES (999999, 1, :NAME, :PICTURE)"_s,
                            insert)
                     .rowsAffected,
                 1);
        sql::ParameterList key;
        key.bind(u"NAME", u"büyük-resim.jpg"_s);
        const sql::ResultSet set =
            db.execute(u"SELECT RESIM FROM USER_PROGRAM WHERE PROGRAM_ADI = :NAME"_s, key)
                .resultSets.value(0);
        QCOMPARE(set.rows.size(), 1);
        // The column comes back with the blob type, and the whole picture is compared byte for
        // byte, not only its size.
        QCOMPARE(set.columns[0].type, sql::TypeInfo::blob());
        QCOMPARE(set.rows[0][0].toByteArray().size(), picture.size());
        QVERIFY(set.rows[0][0].toByteArray() == picture);
    }

    void reopensAfterTheServerDropsTheConnection()
    {
        // 1 prelogin, 2 login, 3 the text size setting, 4 the statement.
        erpsim::FaultPlan faults;
        // The fourth logged request is dropped, which ends the session in the middle of the
        // statement.
        faults.drops.insert(4);
        startServer(faults);
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        try {
            db.execute(u"SELECT COUNT(*) AS N FROM CARI"_s, {});
            QFAIL("the dropped request must fail");
        } catch (const sql::DatabaseError &e) {
            // The client reports the loss with its own Turkish prefix, followed by the library's
            // text.
            QVERIFY2(e.message().startsWith(u"Veritabanı bağlantısı koptu: Sunucu bağlantıyı "
                                            "beklenmedik biçimde kapattı. (Unexpected EOF"),
                     qPrintable(e.message()));
        }
        // A lost connection leaves the backend closed, so the caller must call open() before the
        // next statement.
        QVERIFY(!db.isOpen());
        db.open();
        const sql::ResultSet set =
            db.execute(u"SELECT COUNT(*) AS N FROM CARI"_s, {}).resultSets.value(0);
        QVERIFY(set.rows.value(0).value(0).toInt() > 0);
        // The reopen performs a second login, and both logins appear in the log.
        QCOMPARE(requests(u"login").size(), 2);
    }

    void injectedServerErrorReachesTheCaller()
    {
        erpsim::FaultPlan faults;
        // The statement, request 4, is answered with this server message instead of its result.
        faults.failures.insert(
            4, erpsim::ServerMessage(50001, 1, 16, u"Stok kartı kilitli: deneme"_s));
        startServer(faults);
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        try {
            db.execute(u"SELECT 1 AS ONE"_s, {});
            QFAIL("the failed request must throw");
        } catch (const sql::DatabaseError &e) {
            // The injected text and number reach the caller unchanged.
            QCOMPARE(e.message(), u"Stok kartı kilitli: deneme"_s);
            QCOMPARE(e.serverNumber(), 50001);
        }
        // Unlike a dropped connection, a server error leaves the session open and usable for the
        // next statement.
        QVERIFY(db.isOpen());
        QCOMPARE(db.execute(u"SELECT 1 AS ONE"_s, {}).resultSets.value(0).rows.size(), 1);
    }

    void databaseErrorBecomesServerError()
    {
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        try {
            db.execute(u"SELECT NOPE FROM CARI"_s, {});
            QFAIL("an unknown column must fail");
        } catch (const sql::DatabaseError &e) {
            QVERIFY2(e.message().contains(u"NOPE"), qPrintable(e.message()));
            // The simulator reports a failing statement under number 50000, with a message that
            // names the unknown column.
            QCOMPARE(e.serverNumber(), 50000);
        }
        try {
            sql::ParameterList none;
            db.callProcedure(u"YOK_BOYLE_YORDAM"_s, none);
            QFAIL("an unknown procedure must fail");
        } catch (const sql::DatabaseError &e) {
            // An unknown procedure is reported as 2812, and the session still serves the SELECT
            // after it.
            QCOMPARE(e.serverNumber(), 2812);
        }
        QCOMPARE(db.execute(u"SELECT 1 AS ONE"_s, {}).resultSets.value(0).rows.size(), 1);
    }

    // A text the server's code page cannot hold fails in the library while
    // the call is being written. Nothing of it may reach the server with
    // the next call, and the next call must not read a stray answer.
    void textTheServerCannotHoldFailsAlone()
    {
        startServer();
        const auto backend = connectedBackend();
        tds::TdsBackend &db = *backend;
        const QList<sql::ParamSpec> specs{demo::returnValue(),
                                          demo::input(u"@carigrupid"_s, sql::TypeInfo::integer()),
                                          demo::input(u"@SFIELD"_s, sql::TypeInfo::byteText(200))};
        sql::ParameterList params(specs);
        params.set(u"@carigrupid", 1);
        // The Chinese characters do not exist in the single-byte code page used for byteText
        // parameters.
        params.set(u"@SFIELD", u"FREN 中文"_s);
        try {
            db.callProcedure(u"stoksearch"_s, params);
            QFAIL("the text cannot be converted");
        } catch (const sql::DatabaseError &e) {
            QVERIFY2(e.message().contains(u"character set"), qPrintable(e.message()));
        }

        // The half-written call is gone with its session.
        QVERIFY(!db.isOpen());
        db.open();
        params.set(u"@SFIELD", u"FREN"_s);
        QVERIFY(!db.callProcedure(u"stoksearch"_s, params).resultSets.value(0).rows.isEmpty());
        QCOMPARE(db.execute(u"SELECT 1 AS ONE"_s, {}).resultSets.value(0).rows.size(), 1);
        // No log entry carries an error, and no attention (the TDS cancel) was sent, so the failed
        // call left no trace on the server.
        for (const QJsonObject &entry : readLog(m_logPath))
            QVERIFY2(!entry.contains(u"error"), qPrintable(entry.value(u"error").toString()));
        QVERIFY(requests(u"attention").isEmpty());
    }

    void wrongPasswordIsRefused()
    {
        startServer();
        // The backend is built directly because connectedBackend would throw before the case could
        // inspect the error.
        tds::TdsBackend db(profile(u"yanlış"_s), options());
        try {
            db.open();
            QFAIL("a wrong password must be refused");
        } catch (const sql::DatabaseError &e) {
            // The client's Turkish prefix is followed by the server's own login message.
            QCOMPARE(e.message(),
                     u"Veritabanı sunucusuna bağlanılamadı: Login failed for user 'b2b'."_s);
            QCOMPARE(e.serverNumber(), 18456);
        }
        QVERIFY(!db.isOpen());
        // The password is checked but never written down.
        QVERIFY(!QFile(m_logPath).open(QIODevice::ReadOnly) || !readLogText().contains(kPassword));
    }

    void severalClientsAtOnce()
    {
        startServer();
        // Three clients, each with its own backend, run ten echo statements at the same time.
        constexpr int clients = 3;
        std::atomic<int> answered{0};
        std::vector<std::thread> threads;
        threads.reserve(clients);
        for (int client = 0; client < clients; ++client) {
            // Every thread captures answered and the helpers by reference; all of them are joined
            // before the counts are read.
            threads.emplace_back([&] {
                try {
                    tds::TdsBackend db(profile(kPassword), options());
                    db.open();
                    for (int i = 0; i < 10; ++i) {
                        sql::ParameterList params;
                        params.bind(u"I", i);
                        if (db.execute(u"SELECT :I AS I"_s, params)
                                .resultSets.value(0)
                                .rows.value(0)
                                .value(0)
                                .toInt()
                            == i)
                            ++answered;
                    }
                } catch (const sql::DatabaseError &) {
                    // counted as unanswered
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(answered.load(), clients * 10);
        // One login per client proves that every thread had its own session.
        QCOMPARE(requests(u"login").size(), clients);
    }

    // Two clients' transactions that read and then write: the second waits
    // for the first one's commit, as it would on the ERP's locks, instead of
    // failing at its write.
    void transactionsOfTwoClientsQueue()
    {
        startServer();
        const QString count = u"SELECT COUNT(*) FROM AKS_BASKET"_s;
        const QString insert = u"INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, ONAY, BEKLET) "
                               "VALUES (:STOKID, 1, 1, 1, 0)"_s;
        // Counts the basket lines through whichever backend it is given, inside or outside a
        // transaction.
        const auto lines = [&count](sql::Backend &db) {
            return db.execute(count, {}).resultSets.value(0).rows.value(0).value(0).toInt();
        };
        const auto first = connectedBackend();
        const int before = lines(*first);
        first->beginTransaction();
        // The first client reads and then writes inside its open transaction, so it holds the
        // basket until it commits.
        lines(*first);
        sql::ParameterList firstLine;
        firstLine.bind(u"STOKID", 1);
        first->execute(insert, firstLine);

        // The second client runs on another thread because its statements must block until the
        // first client commits.
        std::future<void> second = std::async(std::launch::async, [&] {
            tds::TdsBackend db(profile(kPassword), options());
            db.open();
            db.beginTransaction();
            lines(db);
            sql::ParameterList line;
            line.bind(u"STOKID", 2);
            db.execute(insert, line);
            db.commitTransaction();
        });
        // Still running after 300 ms means the second client is waiting; if it finished sooner, it
        // did not queue behind the first.
        QCOMPARE(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        first->commitTransaction();
        // get() waits for the second client's commit and rethrows any exception it raised.
        second.get();
        // Both inserted lines are counted: before + 2.
        QCOMPARE(lines(*first), before + 2);
    }

    // FreeTDS's own command-line client against the simulator as a program.
    void tsqlRunsStatementAndSearch()
    {
        const QString tsql = QStandardPaths::findExecutable(u"tsql"_s);
        if (tsql.isEmpty())
            QSKIP("tsql (freetds-bin) is not installed");
        QProcess simulator;
        // Port 0 makes the simulator pick a free port, which it reports as the first line of its
        // output.
        simulator.start(QStringLiteral(B2B_ERP_SIM_PATH),
                        {u"--port"_s, u"0"_s, u"--db"_s, m_database, u"--user"_s, kUser,
                         u"--password"_s, kPassword, u"--log"_s, m_logPath});
        QVERIFY(simulator.waitForStarted());
        QVERIFY(simulator.waitForReadyRead(10000));
        const QByteArray first = simulator.readLine().trimmed();
        QVERIFY2(first.startsWith("PORT "), first.constData());
        // The port number follows the five characters of "PORT ".
        const QString port = QString::fromLatin1(first.mid(5));

        QProcess client;
        client.start(tsql,
                     {u"-H"_s, u"127.0.0.1"_s, u"-p"_s, port, u"-U"_s, kUser, u"-P"_s, kPassword});
        QVERIFY(client.waitForStarted());
        // Each "go" ends a batch, so two batches travel before "exit"; closing the write channel
        // ends tsql's input.
        client.write("SELECT KOD, ADI FROM CARI WHERE KOD = '120.34.001'\ngo\n"
                     "EXEC stoksearch 1, 'FREN'\ngo\nexit\n");
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(20000));
        const QString output = QString::fromUtf8(client.readAllStandardOutput());
        // The simulator is stopped only after tsql has finished, so both batches are already
        // logged.
        simulator.terminate();
        simulator.waitForFinished(5000);

        QVERIFY2(output.contains(u"120.34.001"), qPrintable(output));
        QVERIFY2(output.contains(u"FREN"), qPrintable(output));
        QVERIFY2(output.contains(u"ISKONTOLUSU"), qPrintable(output));
        const QList<QJsonObject> batches = requests(u"batch");
        // Text typed in tsql travels as plain batches, not RPCs; the second one is the EXEC.
        QCOMPARE(batches.size(), 2);
        QVERIFY(batches[1].value(u"statement").toString().startsWith(u"EXEC stoksearch"));
    }

private:
    // Needs a running m_server, because the port is read from it; the host and port are joined as
    // "host,port".
    sql::ConnectionProfile profile(const QString &password) const
    {
        return {u"127.0.0.1,%1"_s.arg(m_server->port()), u"B2B"_s, kUser, password};
    }

    static sql::BackendOptions options()
    {
        sql::BackendOptions options;
        options.loginTimeoutSeconds = 5;
        options.queryTimeoutSeconds = 20;
        // In the encrypted run the client verifies the simulator's certificate; otherwise it asks
        // for no encryption.
        return testing::SimulatorTls::withClientEncryption(options);
    }

    // Replaces any earlier server of the case. listen() is called before start(), and the port
    // profile() reads comes from this server.
    void startServer(const erpsim::FaultPlan &faults = {})
    {
        erpsim::ServerConfig config;
        config.databasePath = m_database;
        config.user = kUser;
        config.password = kPassword;
        config.logPath = m_logPath;
        config.faults = faults;
        testing::SimulatorTls::configure(config);
        m_server = std::make_unique<erpsim::Server>(config);
        m_server->listen();
        m_server->start();
    }

    std::unique_ptr<tds::TdsBackend> connectedBackend() const
    {
        // open() throws a DatabaseError when the login fails, so a case that gets a backend from
        // here always holds an open session.
        auto db = std::make_unique<tds::TdsBackend>(profile(kPassword), options());
        db->open();
        return db;
    }

    // Reads the first column of the first row returned for the demo dealer's code.
    int dealerId(tds::TdsBackend &db) const
    {
        sql::ParameterList params;
        params.bind(u"CODE", demo::kDemoDealerCode.toString());
        return db.execute(u"SELECT ID FROM CARI WHERE KOD = :CODE"_s, params)
            .resultSets.value(0)
            .rows.value(0)
            .value(0)
            .toInt();
    }

    QString readLogText() const
    {
        QFile file(m_logPath);
        // An unreadable or missing log gives an empty text.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Rereads the whole log on every call, so it always includes requests logged since the last
    // call.
    QList<QJsonObject> requests(QStringView kind) const
    {
        QList<QJsonObject> matching;
        for (const QJsonObject &entry : readLog(m_logPath)) {
            if (entry.value(u"kind").toString() == kind)
                matching.append(entry);
        }
        return matching;
    }

    // Returns the first rpc to that procedure, or an empty object when there is none.
    QJsonObject callOf(QStringView procedure) const
    {
        for (const QJsonObject &entry : requests(u"rpc")) {
            if (entry.value(u"procedure").toString() == procedure)
                return entry;
        }
        return {};
    }

    QJsonObject lastRequest(QStringView kind) const
    {
        // With no entries of that kind, the index is 0 − 1 = −1, and value() then returns an empty
        // object.
        return requests(kind).value(requests(kind).size() - 1);
    }

    // Holds the demo database and every case's log.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_logPath;
    // Only grows, so no two cases share a log file.
    int m_logNumber = 0;
    // The simulator of the current case; it stays null in cases that never call startServer.
    std::unique_ptr<erpsim::Server> m_server;
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ErpSimClient)
#include "tst_erpsimclient.moc"
