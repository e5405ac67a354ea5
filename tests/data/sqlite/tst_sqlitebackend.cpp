/*
 * Exercises the SQLite backend end to end against a fresh database file made for each test. init
 * creates the file with createEmpty, opens a backend bound to FakeCatalog, and creates the SEPET
 * and KDV tables that most tests read and write. Statements go through execute or exec, and the
 * tests check result sets, column types and converted values. Procedure calls, made either through
 * callProcedure or through EXEC text, reach FakeCatalog::call, which runs its own statements on
 * the session. The last group of tests checks how open and createEmpty treat missing, corrupt,
 * write-protected and existing files.
 */
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sqlite/sqlitebackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sqlite3.h>
#include <unistd.h>

using namespace b2b;
using namespace b2b::sqlite;

// Registering TypeInfo as a metatype is what lets the data-driven tests below use it as a QTest
// column and QFETCH it.
Q_DECLARE_METATYPE(b2b::sql::TypeInfo)

namespace {

// Builds a parameter description whose name is taken as Latin-1. The direction defaults to Input,
// so only the return value and the output key name one explicitly.
sql::ParamSpec spec(const char *name, sql::TypeInfo type,
                    sql::ParamDirection direction = sql::ParamDirection::Input)
{
    return sql::ParamSpec{QString::fromLatin1(name), type, direction};
}

// A catalogue of one function and one procedure, enough to see that calls
// reach the catalogue with their parameters and that results come back.
//
// SEPETE_EKLE reads the basket, inserts a line, hands its key back in
// @YENIID, returns the number of lines as its status and as a result set.
// An empty @KOD makes it fail after its insert, as a procedure that breaks
// halfway would.
class FakeCatalog : public ProcedureCatalog {
public:
    // Adds IKI_KATI to every connection the backend opens, so statements can call it by that name,
    // with or without a dbo. prefix.
    void registerFunctions(sqlite3 *db) const override
    {
        // Declared with exactly one argument and as deterministic. A call with another argument
        // count is therefore not matched by SQLite.
        sqlite3_create_function_v2(
            db, "IKI_KATI", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            [](sqlite3_context *context, int, sqlite3_value **args) {
                // Reads the argument as a 64-bit integer and returns twice its value. For example,
                // ID 2 gives 4.
                sqlite3_result_int64(context, 2 * sqlite3_value_int64(args[0]));
            },
            nullptr, nullptr, nullptr);
    }

    // Only SEPETE_EKLE is known, in any letter case. The tests expect callers to strip an owner
    // prefix and a ;group suffix before asking, so dbo.SEPETE_EKLE;1 still matches.
    bool hasProcedure(QStringView name) const override
    {
        return name.compare(u"SEPETE_EKLE", Qt::CaseInsensitive) == 0;
    }

    // Ignores the name and returns the same four parameters every time, with the return value
    // first and @YENIID as input-output.
    QList<sql::ParamSpec> parameters(QStringView) const override
    {
        return {
            spec("@RETURN_VALUE", sql::TypeInfo::integer(), sql::ParamDirection::ReturnValue),
            spec("@KOD", sql::TypeInfo::text(20)),
            spec("@MIKTAR", sql::TypeInfo::decimal(18, 6)),
            spec("@YENIID", sql::TypeInfo::integer(), sql::ParamDirection::InputOutput),
        };
    }

    // Runs a read, an insert, then a count on the given session, writing the new key into params
    // and the count into returnStatus.
    sql::ExecResult call(NativeSession &session, QStringView,
                         sql::ParameterList &params) const override
    {
        // Reading first, as the ERP's procedures do, is what can meet
        // another session's write lock halfway.
        session.exec(QStringLiteral("SELECT MAX(ID) FROM SEPET"));
        // Binds :KOD and :MIKTAR from the procedure's @KOD and @MIKTAR. The tests therefore expect
        // the session to match parameter names with or without their @ or : sign.
        session.exec(QStringLiteral("INSERT INTO SEPET(KOD, MIKTAR) VALUES (:KOD, :MIKTAR)"),
                     params);
        // The check comes after the insert, so the row is already written when the error is
        // thrown. Only the backend's handling can keep it out of the table.
        if (params.value(u"@KOD").toString().isEmpty())
            throw sql::DatabaseError(QStringLiteral("Ürün kodu boş olamaz."));
        // The key comes from the insert just above. With one existing row it is 2.
        params.set(u"@YENIID", session.lastInsertId());
        sql::ExecResult result = session.exec(QStringLiteral("SELECT COUNT(*) AS ADET FROM SEPET"));
        // COUNT(*) always yields exactly one row, so taking the front row and front column is
        // sound here. The count becomes the status that callers see as returnStatus.
        result.returnStatus = result.resultSets.front().rows.front().front().toInt();
        return result;
    }
};

// Runs the action and returns the message of any DatabaseError it throws. It returns an empty
// string if nothing is thrown. Exceptions of other types pass through to the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const sql::DatabaseError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestSqliteBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readsValuesAsDeclared_data();
    void readsValuesAsDeclared();
    void typesComputedColumns_data();
    void typesComputedColumns();
    void decimalColumnsDivideAsReals();
    void runsClientDialect();
    void runsSeveralStatementsInOrder();
    void countsChangedRows_data();
    void countsChangedRows();
    void rejectsMissingParameter();

    void callsProcedure_data();
    void callsProcedure();
    void execPassesArguments_data();
    void execPassesArguments();
    void execWritesOutputsBack_data();
    void execWritesOutputsBack();
    void failingProcedureLeavesNothingWritten();
    void procedureWaitsForAnotherSessionsWrite();
    void rejectsUnknownProcedure_data();
    void rejectsUnknownProcedure();

    void refusesMissingFile();
    void refusesCorruptFileAndLeavesItAlone();
    void opensWriteProtectedFileReadOnly();
    void createEmptyNeverOverwrites();

private:
    // Held by pointer so init can make a new temporary directory for each test and cleanup can
    // delete it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Shared, so a second backend on the same file, as in procedureWaitsForAnotherSessionsWrite,
    // uses the same catalogue.
    std::shared_ptr<FakeCatalog> m_catalog;
    std::unique_ptr<SqliteBackend> m_backend;

    // Runs a statement that must yield exactly one result set and returns that set. The assertion
    // only holds in debug builds.
    sql::ResultSet select(const QString &statement, const sql::ParameterList &params = {})
    {
        const sql::ExecResult result = m_backend->execute(statement, params);
        Q_ASSERT(result.resultSets.size() == 1);
        return result.resultSets.front();
    }
    // Counts SEPET rows through the open backend. Several tests use it to see whether a failed
    // write left anything behind.
    int basketLines()
    {
        return select(QStringLiteral("SELECT COUNT(*) FROM SEPET")).rows[0][0].toInt();
    }
};

void TestSqliteBackend::init()
{
    // A new directory per test means no file or table carries over between tests.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("demo.db"));
    // The file must exist before open, because open refuses a missing file, as refusesMissingFile
    // shows.
    SqliteBackend::createEmpty(m_path);
    m_catalog = std::make_shared<FakeCatalog>();
    m_backend = std::make_unique<SqliteBackend>(m_path, m_catalog);
    m_backend->open();
    // Both tables are created in one exec call, which relies on the backend running statements
    // separated by semicolons.
    m_backend->exec(QStringLiteral(
        "CREATE TABLE SEPET (ID INTEGER PRIMARY KEY AUTOINCREMENT, KOD NVARCHAR(20) NOT NULL, "
        "MIKTAR DECIMAL_REAL(18,6));"
        "CREATE TABLE KDV (ID INTEGER PRIMARY KEY, ORAN DECIMAL_REAL(5,2));"));
}

void TestSqliteBackend::cleanup()
{
    // The backend is destroyed before the directory, so the database is released before the
    // directory holding it is removed.
    m_backend.reset();
    m_dir.reset();
}

void TestSqliteBackend::readsValuesAsDeclared_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<sql::TypeInfo>("type");
    QTest::addColumn<QVariant>("expected");

    using sql::TypeInfo;
    // Wraps a Decimal parsed from text, so expected decimal values are exact rather than doubles.
    const auto decimal = [](const char *text) {
        return QVariant::fromValue(sql::Decimal::fromString(QString::fromLatin1(text)));
    };
    const QDateTime moment(QDate(2024, 2, 29), QTime(13, 45, 12, 345));
    const QString turkish = QStringLiteral("Şükrü Öğüç, İĞDIR ığ");
    // The bytes include zeros at both ends and 0xff. They check that blobs are neither cut at a
    // zero byte nor changed by text encoding.
    const QByteArray bytes("\x00\xff\x10\x00", 4);

    QTest::newRow("int") << "INT" << QVariant(42) << TypeInfo::integer() << QVariant(42);
    // The bound value is a qlonglong, but the expected value is an int. Because typeId is
    // compared, the INTEGER column must read back as int.
    QTest::newRow("integer from qlonglong")
        << "INTEGER" << QVariant(qlonglong(-7)) << TypeInfo::integer() << QVariant(-7);
    // Five billion does not fit in 32 bits. It must come back as qlonglong with the BigInt type.
    QTest::newRow("bigint") << "BIGINT" << QVariant(qlonglong(5'000'000'000))
                            << TypeInfo{sql::FieldType::BigInt}
                            << QVariant(qlonglong(5'000'000'000));
    QTest::newRow("smallint") << "SMALLINT" << QVariant(12) << TypeInfo::smallInt() << QVariant(12);
    QTest::newRow("bit true") << "BIT" << QVariant(true) << TypeInfo::boolean() << QVariant(true);
    QTest::newRow("bit false") << "BIT" << QVariant(false) << TypeInfo::boolean()
                               << QVariant(false);
    QTest::newRow("float") << "FLOAT" << QVariant(2.5) << TypeInfo::floating() << QVariant(2.5);
    QTest::newRow("decimal") << "DECIMAL_REAL(18,4)" << decimal("12.3456")
                             << TypeInfo::decimal(18, 4) << decimal("12.3456");
    // 0.1 + 0.2 is the double 0.30000000000000004. With scale 2 it must read back as exactly 0.30.
    QTest::newRow("decimal rounded to scale")
        << "DECIMAL_REAL(5,2)" << QVariant(0.1 + 0.2) << TypeInfo::decimal(5, 2) << decimal("0.30");
    // The declaration is lowercase with spaces around its numbers, so parsing must ignore both.
    // The integer 18 reads back padded to scale 6, as 18.000000.
    QTest::newRow("decimal from integer") << "decimal_real( 10 , 6 )" << QVariant(18)
                                          << TypeInfo::decimal(10, 6) << decimal("18.000000");
    QTest::newRow("datetime") << "DATETIME" << QVariant(moment) << TypeInfo::dateTime()
                              << QVariant(moment);
    QTest::newRow("nvarchar") << "NVARCHAR(50)" << QVariant(turkish) << TypeInfo::text(50)
                              << QVariant(turkish);
    QTest::newRow("nchar") << "NCHAR(3)" << QVariant(QStringLiteral("ÇÖĞ")) << TypeInfo::text(3)
                           << QVariant(QStringLiteral("ÇÖĞ"));
    QTest::newRow("varchar") << "VARCHAR(20)" << QVariant(QStringLiteral("ABC-12"))
                             << TypeInfo::byteText(20) << QVariant(QStringLiteral("ABC-12"));
    QTest::newRow("ntext") << "NTEXT" << QVariant(turkish.repeated(500)) << TypeInfo::longText()
                           << QVariant(turkish.repeated(500));
    QTest::newRow("image") << "IMAGE" << QVariant(bytes) << TypeInfo::blob() << QVariant(bytes);
    // An empty string must stay an empty, valid value rather than becoming NULL. The next row
    // checks the same for an empty blob.
    QTest::newRow("empty text is not null") << "NVARCHAR(10)" << QVariant(QStringLiteral(""))
                                            << TypeInfo::text(10) << QVariant(QStringLiteral(""));
    QTest::newRow("empty blob is not null")
        << "VARBINARY" << QVariant(QByteArray("")) << TypeInfo::blob() << QVariant(QByteArray(""));
    QTest::newRow("null int") << "INT" << QVariant() << TypeInfo::integer() << QVariant();
    QTest::newRow("null text") << "NVARCHAR(10)" << QVariant() << TypeInfo::text(10) << QVariant();
    // An invalid QDateTime must be stored as NULL and read back as an invalid QVariant. The next
    // row checks the same for a default Decimal.
    QTest::newRow("null datetime")
        << "DATETIME" << QVariant(QDateTime()) << TypeInfo::dateTime() << QVariant();
    QTest::newRow("null decimal") << "DECIMAL_REAL(18,2)" << QVariant::fromValue(sql::Decimal())
                                  << TypeInfo::decimal(18, 2) << QVariant();
}

void TestSqliteBackend::readsValuesAsDeclared()
{
    QFETCH(QString, declaration);
    QFETCH(QVariant, bound);
    QFETCH(sql::TypeInfo, type);
    QFETCH(QVariant, expected);

    // The declaration is placed straight into the CREATE text. The column type is therefore
    // exactly what each data row names.
    m_backend->exec(QStringLiteral("CREATE TABLE T (V %1)").arg(declaration));
    sql::ParameterList params;
    params.bind(u"DEGER", bound);
    m_backend->execute(QStringLiteral("INSERT INTO T (V) VALUES (:DEGER)"), params);

    const sql::ResultSet set = select(QStringLiteral("SELECT V FROM T"));
    QCOMPARE(set.columns.size(), 1);
    QCOMPARE(set.columns[0].name, QStringLiteral("V"));
    QCOMPARE(set.columns[0].type, type);
    const QVariant actual = set.rows.at(0).at(0);
    // Validity is compared first, so null rows skip the type and value checks, which would be
    // meaningless for an invalid QVariant.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid()) {
        // Comparing typeId catches values that are equal when converted but have the wrong type,
        // such as int against qlonglong or double against Decimal.
        QCOMPARE(actual.typeId(), expected.typeId());
        QCOMPARE(actual, expected);
    }
}

void TestSqliteBackend::typesComputedColumns_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("name");
    QTest::addColumn<sql::TypeInfo>("type");
    QTest::addColumn<QVariant>("first");

    using sql::TypeInfo;
    QTest::newRow("integer") << "SELECT 7 AS X"
                             << "X" << TypeInfo::integer() << QVariant(7);
    // The first row is 7 but a later row does not fit in 32 bits. The column type must cover every
    // row, and the 7 is read as qlonglong.
    QTest::newRow("wide integer") << "SELECT 7 AS X UNION ALL SELECT 5000000000"
                                  << "X" << TypeInfo{sql::FieldType::BigInt}
                                  << QVariant(qlonglong(7));
    // One real value makes the whole column floating, so the leading 1 reads back as the double
    // 1.0.
    QTest::newRow("real among integers") << "SELECT 1 AS X UNION ALL SELECT 2.5"
                                         << "X" << TypeInfo::floating() << QVariant(1.0);
    // The NULL in the first row does not decide the type. The later 3 makes the column integer.
    QTest::newRow("null first") << "SELECT NULL AS X UNION ALL SELECT 3"
                                << "X" << TypeInfo::integer() << QVariant();
    QTest::newRow("text") << "SELECT 'ğ' || KOD AS X FROM (SELECT 'Ş' AS KOD)"
                          << "X" << TypeInfo::text(0) << QVariant(QStringLiteral("ğŞ"));
    QTest::newRow("blob") << "SELECT x'00ff' AS X"
                          << "X" << TypeInfo::blob() << QVariant(QByteArray("\x00\xff", 2));
    // An alias of the form NAME::TYPE names the column's type. The column is reported as ORAN with
    // decimal(5,2), and 18 * 1.0 / 100 = 0.18 is read as a Decimal.
    QTest::newRow("type named in the alias")
        << "SELECT 18 * 1.0 / 100 AS \"ORAN::DECIMAL_REAL(5,2)\""
        << "ORAN" << TypeInfo::decimal(5, 2)
        << QVariant::fromValue(sql::Decimal::fromString(u"0.18"));
    // KDV is empty, so only the SELECT 0 row exists. Typing through COALESCE gives integer and the
    // value 0.
    QTest::newRow("declared column through a function")
        << "SELECT COALESCE(ORAN, 0) AS X FROM KDV UNION ALL SELECT 0"
        << "X" << TypeInfo::integer() << QVariant(0);
}

void TestSqliteBackend::typesComputedColumns()
{
    QFETCH(QString, statement);
    QFETCH(QString, name);
    QFETCH(sql::TypeInfo, type);
    QFETCH(QVariant, first);

    // Uses exec with no parameters and takes the first result set directly, without going through
    // select.
    const sql::ResultSet set = m_backend->exec(statement).resultSets.front();
    QCOMPARE(set.columns[0].name, name);
    QCOMPARE(set.columns[0].type, type);
    QCOMPARE(set.rows[0][0].isValid(), first.isValid());
    if (first.isValid()) {
        QCOMPARE(set.rows[0][0].typeId(), first.typeId());
        QCOMPARE(set.rows[0][0], first);
    }
}

void TestSqliteBackend::decimalColumnsDivideAsReals()
{
    // A rate stored from the integer 18 must still divide as 18/100 = 0.18,
    // the way the basket query computes net prices.
    m_backend->execute(QStringLiteral("INSERT INTO KDV (ID, ORAN) VALUES (1, 18)"), {});
    // ORAN/100 stays 0.18 rather than the integer 0, and 118/(1+0.18) is 100. Both need ORAN to
    // act as a real even though 18 was stored.
    const sql::ResultSet set =
        select(QStringLiteral("SELECT ORAN, ORAN/100 AS PAY, 118/(1+(ORAN/100)) "
                              "AS NET FROM KDV"));
    QCOMPARE(set.rows[0][0].value<sql::Decimal>().toString(), QStringLiteral("18.00"));
    QCOMPARE(set.rows[0][1].toDouble(), 0.18);
    QCOMPARE(set.rows[0][2].toDouble(), 100.0);
}

void TestSqliteBackend::runsClientDialect()
{
    // The inserts run in the order C, A, B with ID NULL, so autoincrement gives C=1, A=2 and B=3.
    // LEN(:KOD) stores 1 in MIKTAR.
    for (const char *kod : {"C", "A", "B"}) {
        sql::ParameterList params;
        params.bind(u"KOD", QString::fromLatin1(kod));
        // dbo. prefixes, LEN and an explicit NULL key are accepted here as they are on the
        // client's server.
        m_backend->execute(QStringLiteral("INSERT INTO dbo.SEPET (KOD, MIKTAR, ID) VALUES (:KOD, "
                                          "LEN(:KOD), NULL)"),
                           params);
    }
    // TOP 2 ordered by KOD keeps A and B. ISNULL passes the second argument through, so IKI is ID
    // doubled: A gives 4 and B gives 6. WITH (NOLOCK) must be accepted.
    const sql::ResultSet top =
        select(QStringLiteral("SELECT TOP 2 KOD, ISNULL(NULL, dbo.IKI_KATI(ID)) AS IKI FROM SEPET "
                              "WITH (NOLOCK) ORDER BY KOD"));
    QCOMPARE(top.rows.size(), 2);
    QCOMPARE(top.rows[0], (QVariantList{QStringLiteral("A"), 4}));
    QCOMPARE(top.rows[1], (QVariantList{QStringLiteral("B"), 6}));

    // GETDATE() must store a readable DATETIME. The check below only allows an hour either way, so
    // time-zone handling cannot fail it.
    m_backend->execute(
        QStringLiteral("CREATE TABLE ZAMAN (T DATETIME); INSERT INTO ZAMAN VALUES (GETDATE())"),
        {});
    const QDateTime stored = select(QStringLiteral("SELECT T FROM ZAMAN")).rows[0][0].toDateTime();
    QVERIFY(stored.isValid());
    QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 3600);
}

void TestSqliteBackend::runsSeveralStatementsInOrder()
{
    // The lowercase name kod also binds :KOD and :Kod, so parameter names are matched without
    // regard to case.
    sql::ParameterList params;
    params.bind(u"kod", QStringLiteral("X1"));
    const sql::ExecResult result = m_backend->execute(
        QStringLiteral("SELECT COUNT(*) AS ONCE FROM SEPET; INSERT INTO SEPET (KOD) VALUES (:KOD); "
                       "SELECT COUNT(*) AS SONRA FROM SEPET WHERE KOD=:Kod"),
        params);
    // Only the two SELECTs produce sets, and the INSERT between them adds none. The second count
    // sees the insert, which proves the statements run in order.
    QCOMPARE(result.resultSets.size(), 2);
    QCOMPARE(result.resultSets[0].columns[0].name, QStringLiteral("ONCE"));
    QCOMPARE(result.resultSets[0].rows[0][0], QVariant(0));
    QCOMPARE(result.resultSets[1].rows[0][0], QVariant(1));
    // The single inserted row is counted, and lastInsertId reports its key, 1, after the later
    // SELECT has run.
    QCOMPARE(result.rowsAffected, 1);
    QCOMPARE(m_backend->lastInsertId(), 1);
}

void TestSqliteBackend::countsChangedRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<qint64>("rowsAffected");
    QTest::newRow("update") << "UPDATE SEPET SET MIKTAR=1" << qint64(3);
    QTest::newRow("delete none") << "DELETE FROM SEPET WHERE KOD='YOK'" << qint64(0);
    // After an UPDATE of three rows, the CREATE that ends the text is expected to bring the count
    // to 0. The count therefore reflects only the last statement.
    QTest::newRow("create after update")
        << "UPDATE SEPET SET MIKTAR=1; CREATE TABLE Y (A INT)" << qint64(0);
    // A text with no data-changing statement reports -1 rather than 0.
    QTest::newRow("query only") << "SELECT * FROM SEPET" << qint64(-1);
}

void TestSqliteBackend::countsChangedRows()
{
    QFETCH(QString, statement);
    QFETCH(qint64, rowsAffected);
    // Every row starts with the same three lines, so the UPDATE row expects 3.
    m_backend->exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('A'), ('B'), ('C')"));
    QCOMPARE(m_backend->execute(statement, {}).rowsAffected, rowsAffected);
}

void TestSqliteBackend::rejectsMissingParameter()
{
    sql::ParameterList params;
    params.bind(u"KOD", QStringLiteral("A"));
    const QString message = errorOf([&] {
        m_backend->execute(QStringLiteral("INSERT INTO SEPET (KOD, MIKTAR) VALUES (:KOD, :MIKTAR)"),
                           params);
    });
    // The message names the missing parameter without its colon. The row count of 0 shows nothing
    // was inserted before the error.
    QCOMPARE(message, QStringLiteral("Parametre değeri verilmedi: MIKTAR"));
    QCOMPARE(basketLines(), 0);
}

void TestSqliteBackend::callsProcedure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "SEPETE_EKLE";
    // An owner prefix and a ;1 group suffix must resolve to the same procedure as the plain name.
    QTest::newRow("owner and group") << "dbo.SEPETE_EKLE;1";
}

void TestSqliteBackend::callsProcedure()
{
    QFETCH(QString, name);
    // One existing row means the procedure's insert gets ID 2 and its count is 2, which the checks
    // below expect.
    m_backend->exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('ESKI')"));

    // The parameter list is built from the catalogue's own specs, so it already holds the return
    // value slot and the @YENIID output.
    sql::ParameterList params(m_catalog->parameters(u"SEPETE_EKLE"));
    params.set(u"@KOD", QStringLiteral("FREN-ÖN"));
    params.set(u"@MIKTAR", QVariant::fromValue(sql::Decimal::fromString(u"2.5")));
    const sql::ExecResult result = m_backend->callProcedure(name, params);

    // The status reaches both the result and the list's return value slot. The new key 2 is
    // written into @YENIID.
    QCOMPARE(result.returnStatus, std::optional<int>(2));
    QCOMPARE(params.returnValue(), std::optional<int>(2));
    QCOMPARE(params.value(u"@YENIID").toInt(), 2);
    QCOMPARE(result.resultSets.size(), 1);
    QCOMPARE(result.resultSets[0].rows[0][0], QVariant(2));

    const sql::ResultSet line = select(QStringLiteral("SELECT KOD, MIKTAR FROM SEPET WHERE ID=2"));
    QCOMPARE(line.rows[0][0], QVariant(QStringLiteral("FREN-ÖN")));
    // The 2.5 bound to @MIKTAR is stored in DECIMAL_REAL(18,6) and reads back padded to 2.500000.
    QCOMPARE(line.rows[0][1].value<sql::Decimal>().toString(), QStringLiteral("2.500000"));
}

void TestSqliteBackend::execPassesArguments_data()
{
    QTest::addColumn<QString>("statement");
    // Arguments after EXEC may be positional, named in any order, or literals such as N'Balata'.
    // Each form must land the same row.
    QTest::newRow("positional") << "EXEC SEPETE_EKLE :K, :M";
    QTest::newRow("named, owner and group") << "exec dbo.SEPETE_EKLE;1 @MIKTAR=:M, @KOD=:K";
    QTest::newRow("literals") << "EXECUTE SEPETE_EKLE N'Balata', 3";
}

void TestSqliteBackend::execPassesArguments()
{
    QFETCH(QString, statement);
    sql::ParameterList params;
    params.bind(u"K", QStringLiteral("Balata"));
    params.bind(u"M", 3);
    const sql::ExecResult result = m_backend->execute(statement, params);

    // The table starts empty, so the inserted row is the only one and the count status is 1.
    QCOMPARE(result.returnStatus, std::optional<int>(1));
    QCOMPARE(result.resultSets.size(), 1);
    const sql::ResultSet line = select(QStringLiteral("SELECT KOD, MIKTAR FROM SEPET"));
    QCOMPARE(line.rows.size(), 1);
    QCOMPARE(line.rows[0][0], QVariant(QStringLiteral("Balata")));
    QCOMPARE(line.rows[0][1].value<sql::Decimal>().toDouble(), 3.0);
}

void TestSqliteBackend::execWritesOutputsBack_data()
{
    QTest::addColumn<QString>("statement");
    // Covers both forms of status capture, @RS = and :rs=. It also covers a bracketed name and
    // output markers written as OUTPUT or OUT.
    QTest::newRow("status variable, bracketed name, named output")
        << "EXEC @RS = [SEPETE_EKLE] @KOD=:K, @MIKTAR=:M, @YENIID=:ID OUTPUT";
    QTest::newRow("status marker, owner and group, positional output")
        << "EXECUTE :rs=dbo.SEPETE_EKLE;1 :K, :M, :ID OUT";
}

// The status and the new key come back into the statement's parameters,
// where the statement after the call already reads them.
void TestSqliteBackend::execWritesOutputsBack()
{
    QFETCH(QString, statement);
    // One existing row makes the new key 2 and the status 2. The trailing SELECT gives :ID * 10 +
    // :RS = 22.
    m_backend->exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('ESKI')"));
    sql::ParameterList params;
    params.bind(u"K", QStringLiteral("Balata"));
    params.bind(u"M", 3);
    params.bind(u"ID", QVariant());
    // The appended SELECT reads :ID and :RS after the call. The outputs must therefore already be
    // written when the next statement binds its parameters.
    const sql::ExecResult result = m_backend->executeWithOutputs(
        statement + QStringLiteral("; SELECT :ID * 10 + :RS AS X"), params);

    QCOMPARE(params.value(u"RS"), QVariant(2));
    QCOMPARE(params.value(u"ID").toInt(), 2);
    QCOMPARE(result.returnStatus, std::optional<int>(2));
    QCOMPARE(result.resultSets.size(), 2);
    QCOMPARE(result.resultSets[1].rows[0][0].toInt(), 22);

    // Without asking for them, the parameters stay as they were.
    sql::ParameterList unchanged = params;
    unchanged.bind(u"ID", QVariant());
    // The same text through plain execute must leave the caller's list untouched. ID therefore
    // stays null.
    m_backend->execute(statement, unchanged);
    QVERIFY(!unchanged.value(u"ID").isValid());
}

void TestSqliteBackend::failingProcedureLeavesNothingWritten()
{
    m_backend->exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('ESKI')"));
    // @KOD is empty, which makes FakeCatalog::call throw after it has already inserted a row.
    sql::ParameterList params(m_catalog->parameters(u"SEPETE_EKLE"));
    params.set(u"@KOD", QStringLiteral(""));

    QCOMPARE(errorOf([&] { m_backend->callProcedure(QStringLiteral("SEPETE_EKLE"), params); }),
             QStringLiteral("Ürün kodu boş olamaz."));
    // The same failure through EXEC text with a literal '' argument must also roll back the
    // insert.
    QCOMPARE(errorOf([&] { m_backend->execute(QStringLiteral("EXEC SEPETE_EKLE ''"), {}); }),
             QStringLiteral("Ürün kodu boş olamaz."));
    // Only the ESKI row remains, so neither failed call left its insert behind.
    QCOMPARE(basketLines(), 1);

    // The connection is usable afterwards and later writes persist.
    params.set(u"@KOD", QStringLiteral("YENI"));
    m_backend->callProcedure(QStringLiteral("SEPETE_EKLE"), params);
    // Closing and reopening shows that the successful call was committed, not only visible inside
    // the open session.
    m_backend->close();
    m_backend->open();
    QCOMPARE(basketLines(), 2);
}

// Another session writes in a transaction: the procedure, which reads before
// it writes, waits for that commit instead of failing with "database is
// locked", and its write is whole afterwards.
void TestSqliteBackend::procedureWaitsForAnotherSessionsWrite()
{
    // A second backend on the same file acts as another session. Its open transaction with an
    // INSERT holds the write lock.
    SqliteBackend other(m_path, m_catalog);
    other.open();
    other.beginTransaction();
    other.exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('DIGER')"));

    sql::ParameterList params(m_catalog->parameters(u"SEPETE_EKLE"));
    params.set(u"@KOD", QStringLiteral("YENI"));
    // The call runs on another thread because it is expected to block until the other session
    // commits.
    std::future<sql::ExecResult> call = std::async(std::launch::async, [&] {
        return m_backend->callProcedure(QStringLiteral("SEPETE_EKLE"), params);
    });
    // The call must still be waiting after 300 ms. A call that failed quickly with a lock error
    // would be ready instead.
    QCOMPARE(call.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    other.commitTransaction();

    // After the commit the call finishes. Its count of 2 includes DIGER and YENI, so it saw the
    // committed row.
    QCOMPARE(call.get().returnStatus, std::optional<int>(2));
    QVERIFY(params.value(u"@YENIID").toInt() > 0);
    QCOMPARE(basketLines(), 2);
}

void TestSqliteBackend::rejectsUnknownProcedure_data()
{
    QTest::addColumn<bool>("throughExec");
    QTest::newRow("call") << false;
    QTest::newRow("exec") << true;
}

void TestSqliteBackend::rejectsUnknownProcedure()
{
    QFETCH(bool, throughExec);
    sql::ParameterList params;
    const QString message = errorOf([&] {
        if (throughExec)
            m_backend->execute(QStringLiteral("EXEC dbo.stoksearch;1 1, 'A'"), params);
        else
            m_backend->callProcedure(QStringLiteral("dbo.stoksearch;1"), params);
    });
    // The message names only stoksearch, without the dbo. prefix or the ;1 suffix, whether the
    // call came through callProcedure or EXEC.
    QCOMPARE(message, QStringLiteral("Saklı yordam bulunamadı: stoksearch"));
}

void TestSqliteBackend::refusesMissingFile()
{
    const QString missing = m_dir->filePath(QStringLiteral("yok.db"));
    SqliteBackend backend(missing, m_catalog);
    QCOMPARE(errorOf([&] { backend.open(); }),
             QStringLiteral("Demo veritabanı bulunamadı: ") + missing);
    // A failed open leaves the backend closed and does not create the file.
    QVERIFY(!backend.isOpen());
    QVERIFY(!QFile::exists(missing));
}

void TestSqliteBackend::refusesCorruptFileAndLeavesItAlone()
{
    const QString corrupt = m_dir->filePath(QStringLiteral("bozuk.db"));
    // Plain text repeated to several kilobytes, which is not a valid SQLite header.
    const QByteArray garbage = QByteArray("bu bir veritabanı değil\n").repeated(200);
    {
        QFile file(corrupt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    SqliteBackend backend(corrupt, m_catalog);
    const QString message = errorOf([&] { backend.open(); });
    // The message starts with the path followed by " (". Only that prefix is checked, so the
    // detail inside the parentheses may vary.
    QVERIFY2(message.startsWith(QStringLiteral("Demo veritabanı dosyası bozuk veya okunamıyor: ")
                                + corrupt + QStringLiteral(" (")),
             qPrintable(message));
    QVERIFY(!backend.isOpen());

    QFile file(corrupt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file bytes are compared with what was written. Opening it must not repair, truncate or
    // replace it.
    QCOMPARE(file.readAll(), garbage);
}

void TestSqliteBackend::opensWriteProtectedFileReadOnly()
{
    // Running as root defeats the permission change, so the test is skipped there rather than
    // failing.
    if (::geteuid() == 0)
        QSKIP(
            "root writes to any file whatever its mode, so a write-protected file cannot be made");
    m_backend->exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('A')"));
    m_backend->close();
    // The backend is closed before permissions are removed, so the file holds the committed row
    // and nothing is left open for writing.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    SqliteBackend backend(m_path, m_catalog);
    // open succeeds on a file it cannot write and reports it as read-only instead of throwing.
    backend.open();
    QVERIFY(backend.isReadOnly());
    QCOMPARE(backend.execute(QStringLiteral("SELECT KOD FROM SEPET"), {}).resultSets[0].rows.size(),
             1);
    // Plain writes fail with a message that starts with the path. Procedure calls that write fail
    // with the same prefix.
    const QString message = errorOf(
        [&] { backend.execute(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('B')"), {}); });
    QVERIFY2(message.startsWith(QStringLiteral("Demo veritabanı salt okunur: ") + m_path),
             qPrintable(message));
    sql::ParameterList params(m_catalog->parameters(u"SEPETE_EKLE"));
    params.set(u"@KOD", QStringLiteral("B"));
    QVERIFY(errorOf([&] {
                backend.callProcedure(QStringLiteral("SEPETE_EKLE"), params);
            }).startsWith(QStringLiteral("Demo veritabanı salt okunur: ")));
}

void TestSqliteBackend::createEmptyNeverOverwrites()
{
    m_backend->exec(QStringLiteral("INSERT INTO SEPET (KOD) VALUES ('A')"));
    // A second createEmpty on an existing path throws. The row count of 1 shows the existing data
    // was left untouched.
    QCOMPARE(errorOf([&] { SqliteBackend::createEmpty(m_path); }),
             QStringLiteral("Demo veritabanı zaten var: ") + m_path);
    QCOMPARE(basketLines(), 1);
}

QTEST_GUILESS_MAIN(TestSqliteBackend)
#include "tst_sqlitebackend.moc"
