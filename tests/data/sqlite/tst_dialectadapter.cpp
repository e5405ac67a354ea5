/*
 * Tests for turning SQL Server text into SQLite. adaptToSqlite splits a batch into statements,
 * rewrites T-SQL idioms in plain statements, and parses an EXEC into a ProcedureCall with its
 * arguments. procedureArguments then matches those arguments to declared parameter specs and to
 * the values the caller bound. Each result is flattened by describe() into strings, so a whole
 * batch compares in one QCOMPARE. Input that cannot be read, and argument mismatches, are checked
 * by the message of the DatabaseError they throw.
 */
#include "data/sql/databaseerror.h"
#include "data/sqlite/dialectadapter.h"

#include <QTest>

using namespace b2b;
using namespace b2b::sqlite;

namespace {

// "@P=int:5", "=:CG", "@X=NULL": one argument in a form a table row can hold.
QString describe(const ProcedureArgument &argument)
{
    // A statement parameter prints as ":NAME", an invalid literal as NULL, and any other literal
    // as "type:value". So int:5 and QString:5 stay distinct in the expected strings.
    QString value;
    if (!argument.statementParameter.isEmpty())
        value = u':' + argument.statementParameter;
    else if (!argument.literal.isValid())
        value = QStringLiteral("NULL");
    else
        value = QLatin1StringView(argument.literal.typeName()) + u':' + argument.literal.toString();
    // Positional arguments have an empty parameter name, so they print as "=:CG".
    return argument.parameter + u'=' + value
           + (argument.output ? QStringLiteral(" OUTPUT") : QString());
}

// A plain statement contributes its rewritten SQL. A call prints as "EXEC [:status=]name(args)",
// with a status variable rewritten to a ':' marker.
QStringList describe(const QList<AdaptedStatement> &statements)
{
    QStringList described;
    for (const AdaptedStatement &statement : statements) {
        if (!statement.call) {
            described.append(statement.sql);
            continue;
        }
        QStringList arguments;
        for (const ProcedureArgument &argument : statement.call->arguments)
            arguments.append(describe(argument));
        const QString status = statement.call->returnStatusVariable.isEmpty()
                                   ? QString()
                                   : u':' + statement.call->returnStatusVariable + u'=';
        described.append(QStringLiteral("EXEC %1%2(%3)")
                             .arg(status, statement.call->name, arguments.join(u", ")));
    }
    return described;
}

// The SQLite expression that GETDATE() is expected to become: local time, with fractional seconds.
const QString localNow = QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");

// The direction defaults to Input, so only the return value needs to name it.
sql::ParamSpec spec(const char *name, sql::TypeInfo type,
                    sql::ParamDirection direction = sql::ParamDirection::Input)
{
    return sql::ParamSpec{QString::fromLatin1(name), type, direction};
}

// The declared parameters of a search procedure, return value first.
const QList<sql::ParamSpec> searchParameters = {
    spec("@RETURN_VALUE", sql::TypeInfo::integer(), sql::ParamDirection::ReturnValue),
    spec("@carigrupid", sql::TypeInfo::integer()),
    spec("@SFIELD", sql::TypeInfo::byteText(200)),
};

// Parses text that must be a single EXEC and returns its call. Tests pass it only such text.
ProcedureCall callOf(const QString &text)
{
    const QList<AdaptedStatement> adapted = adaptToSqlite(text);
    Q_ASSERT(adapted.size() == 1 && adapted.front().call);
    return *adapted.front().call;
}

} // namespace

class TestDialectAdapter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rewrites_data();
    void rewrites();
    void rejectsUnreadableExec_data();
    void rejectsUnreadableExec();
    void plainProcedureNames_data();
    void plainProcedureNames();
    void matchesArgumentsToDeclaredParameters();
    void reportsArgumentErrors_data();
    void reportsArgumentErrors();
};

// Each row gives the input batch and one expected described string per resulting statement.
void TestDialectAdapter::rewrites_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    auto row = [](const char *name, const QString &input, const QStringList &expected) {
        QTest::newRow(name) << input << expected;
    };

    // TOP n is removed, and LIMIT n is appended at the end of the statement.
    row("top", QStringLiteral("SELECT TOP 10 * FROM STOK"),
        {QStringLiteral("SELECT * FROM STOK LIMIT 10")});
    // The LIMIT must come after ORDER BY, which is the only place SQLite accepts it.
    row("top in parentheses before order by",
        QStringLiteral("SELECT TOP (5) KOD FROM STOK ORDER BY KOD DESC"),
        {QStringLiteral("SELECT KOD FROM STOK ORDER BY KOD DESC LIMIT 5")});
    row("top without blanks", QStringLiteral("SELECT TOP(1)* FROM STOK"),
        {QStringLiteral("SELECT * FROM STOK LIMIT 1")});
    row("distinct top, lower case", QStringLiteral("select distinct top 3 MARKA from STOK"),
        {QStringLiteral("select distinct MARKA from STOK LIMIT 3")});
    // A statement parameter inside TOP (...) is moved unchanged into LIMIT.
    row("top of a parameter", QStringLiteral("SELECT TOP (:ADET) KOD FROM STOK"),
        {QStringLiteral("SELECT KOD FROM STOK LIMIT :ADET")});
    // In a subquery, the LIMIT goes just before that subquery's closing parenthesis, not at the
    // end of the whole statement.
    row("top in a subquery",
        QStringLiteral("SELECT ID, (SELECT TOP 1 ADI FROM STOK S WHERE S.ID=B.STOKID ORDER BY ADI) "
                       "AS A FROM AKS_BASKET B"),
        {QStringLiteral("SELECT ID, (SELECT ADI FROM STOK S WHERE S.ID=B.STOKID ORDER BY ADI LIMIT "
                        "1) AS A FROM AKS_BASKET B")});
    // Each query level gets its own LIMIT at its own end: 5 inside the IN list, 2 after the outer
    // ORDER BY.
    row("top outside and inside",
        QStringLiteral("SELECT TOP 2 * FROM SIPARIS WHERE ID IN (SELECT TOP 5 FISID FROM SIP_HAR "
                       "WHERE KARTID IN (1,2)) ORDER BY ID"),
        {QStringLiteral("SELECT * FROM SIPARIS WHERE ID IN (SELECT FISID FROM SIP_HAR WHERE KARTID "
                        "IN (1,2) LIMIT 5) ORDER BY ID LIMIT 2")});
    // LIMIT is placed before a trailing line comment, or the comment would swallow it.
    row("top before a trailing comment", QStringLiteral("SELECT TOP 1 * FROM CARI -- en eski\n"),
        {QStringLiteral("SELECT * FROM CARI LIMIT 1 -- en eski\n")});
    // The parentheses of COUNT(ID) must not be read as TOP's argument.
    row("top with a function in the column list",
        QStringLiteral("SELECT TOP 1 COUNT(ID) FROM STOK"),
        {QStringLiteral("SELECT COUNT(ID) FROM STOK LIMIT 1")});
    // SQLite's LIMIT has no percent form, so TOP ... PERCENT is left as written.
    row("top percent is left alone", QStringLiteral("SELECT TOP 10 PERCENT * FROM STOK"),
        {QStringLiteral("SELECT TOP 10 PERCENT * FROM STOK")});

    // The dbo owner is dropped in any letter case, bare or bracketed. The brackets around the
    // table name itself stay.
    row("dbo prefixes in any case and quoting",
        QStringLiteral("SELECT DBO.GET_ISKONTOLU_FIYAT(1,2,3,4,5,6) FROM dbo.STOK JOIN [dbo].[KDV] "
                       "ON Dbo.KDV.ID=STOK.KDVID"),
        {QStringLiteral(
            "SELECT GET_ISKONTOLU_FIYAT(1,2,3,4,5,6) FROM STOK JOIN [KDV] ON KDV.ID=STOK.KDVID")});
    // ISNULL and LEN are renamed only when followed by '(', even after a blank. The words IS NULL
    // are left alone.
    row("isnull and len",
        QStringLiteral("SELECT isnull(A, '') , LEN (KOD) FROM STOK WHERE B IS NULL"),
        {QStringLiteral("SELECT IFNULL(A, '') , LENGTH (KOD) FROM STOK WHERE B IS NULL")});
    // Without a following '(', these words are plain column names and stay.
    row("names that only look like functions", QStringLiteral("SELECT LEN, ISNULL, GETDATE FROM T"),
        {QStringLiteral("SELECT LEN, ISNULL, GETDATE FROM T")});
    row("getdate", QStringLiteral("UPDATE AKS_BASKET SET TARIH=GETDATE() WHERE ID=:ID"),
        {QStringLiteral("UPDATE AKS_BASKET SET TARIH=") + localNow
         + QStringLiteral(" WHERE ID=:ID")});
    row("with nolock", QStringLiteral("SELECT * FROM STOK WITH (NOLOCK) WHERE ID=:ID"),
        {QStringLiteral("SELECT * FROM STOK WHERE ID=:ID")});
    // NOLOCK hints go away with or without WITH, and with no blanks around them, along with their
    // parentheses.
    row("bare and tight nolock",
        QStringLiteral("SELECT * FROM STOK S (NOLOCK) JOIN KDV K WITH(nolock)ON K.ID=S.KDVID"),
        {QStringLiteral("SELECT * FROM STOK S JOIN KDV K ON K.ID=S.KDVID")});
    row("bracketed names stay", QStringLiteral("SELECT [ADI] FROM [STOK] WHERE [KOD]=:KOD"),
        {QStringLiteral("SELECT [ADI] FROM [STOK] WHERE [KOD]=:KOD")});

    // Text inside quotes is not rewritten. Only the N prefix of a Unicode literal is dropped, and
    // the doubled quote stays escaped.
    row("literals are untouched but for the Unicode prefix",
        QStringLiteral("SELECT 'TOP 5 dbo.X ISNULL( (NOLOCK) ;' AS A, N'it''s GETDATE()' FROM T"),
        {QStringLiteral("SELECT 'TOP 5 dbo.X ISNULL( (NOLOCK) ;' AS A, 'it''s GETDATE()' FROM T")});
    row("empty Unicode literals in any case",
        QStringLiteral("SELECT * FROM CARI WHERE KOD=N'' OR ADI=n''"),
        {QStringLiteral("SELECT * FROM CARI WHERE KOD='' OR ADI=''")});
    // Words inside block and line comments stay as they are, while the ISNULL outside them is
    // still renamed.
    row("comments are untouched",
        QStringLiteral("SELECT ISNULL(A,0) /* ISNULL( dbo.X; TOP 3 */ FROM T -- LEN(\n"),
        {QStringLiteral("SELECT IFNULL(A,0) /* ISNULL( dbo.X; TOP 3 */ FROM T -- LEN(\n")});
    row("quoted names are untouched", QStringLiteral("SELECT \"dbo.X\", [ISNULL(] FROM T"),
        {QStringLiteral("SELECT \"dbo.X\", [ISNULL(] FROM T")});

    // The batch is split at each top-level ';'. Each piece keeps its leading blank, and the empty
    // piece after the last ';' is dropped.
    row("several statements", QStringLiteral("INSERT INTO T VALUES (1); SELECT TOP 1 * FROM T;  "),
        {QStringLiteral("INSERT INTO T VALUES (1)"), QStringLiteral(" SELECT * FROM T LIMIT 1")});

    row("exec positional", QStringLiteral("EXEC stoksearch :CG, :S"),
        {QStringLiteral("EXEC stoksearch(=:CG, =:S)")});
    // The owner prefix and the ;1 group number are dropped, and the keyword is printed as EXEC
    // whatever its case.
    row("exec named with prefix and group",
        QStringLiteral("exec dbo.stoksearch;1 @carigrupid=:CG, @SFIELD = :S"),
        {QStringLiteral("EXEC stoksearch(@carigrupid=:CG, @SFIELD=:S)")});
    row("execute with literals",
        QStringLiteral("EXECUTE [dbo].[reklamsearch] @carigrupid = 5, @SFIELD = -12"),
        {QStringLiteral("EXEC reklamsearch(@carigrupid=int:5, @SFIELD=int:-12)")});
    // 5000000000 is too large for int, so it becomes qlonglong. The ';' and TOP inside the literal
    // are neither a split point nor rewritten, and the literal's doubled quote is unescaped in the
    // argument value.
    row("exec with every literal kind and output",
        QStringLiteral("EXEC AKS_BASKET_INSERT 1, 2.5, N'Gazi''nin; TOP', NULL, 5000000000, "
                       "@RETURNSTKHARID=:R OUTPUT"),
        {QStringLiteral(
            "EXEC AKS_BASKET_INSERT(=int:1, =double:2.5, =QString:Gazi'nin; TOP, =NULL, "
            "=qlonglong:5000000000, @RETURNSTKHARID=:R OUTPUT)")});
    // "@RETURN_VALUE =" becomes a status variable printed as ":RETURN_VALUE=". OUT is treated as
    // OUTPUT, and '' becomes an empty QString literal.
    row("exec into a status variable, bracketed name",
        QStringLiteral("EXEC @RETURN_VALUE = [stoksearchALL] @carigrupid=:carigrupid, "
                       "@SFIELD1=:SFIELD1, @SFIELD2='', @KEY=:KEY OUT"),
        {QStringLiteral("EXEC :RETURN_VALUE=stoksearchALL(@carigrupid=:carigrupid, "
                        "@SFIELD1=:SFIELD1, @SFIELD2=QString:, @KEY=:KEY OUTPUT)")});
    // Inside brackets, "]]" stands for one ']', so the name reads back as stok]search.
    row("execute into a status marker, owner, escaped bracket and group",
        QStringLiteral("execute :RS=[dbo].[stok]]search];1 :CG"),
        {QStringLiteral("EXEC :RS=stok]search(=:CG)")});
    // The status variable is captured for the call, and the next statement may read it as :RS.
    row("status variable among statements", QStringLiteral("EXEC @RS = GUNSONU;1; SELECT :RS"),
        {QStringLiteral("EXEC :RS=GUNSONU()"), QStringLiteral(" SELECT :RS")});
    // A call with no arguments still prints with empty parentheses.
    row("exec without arguments", QStringLiteral("EXEC dbo.GUNSONU"),
        {QStringLiteral("EXEC GUNSONU()")});
    row("exec among statements", QStringLiteral("EXEC stoksearch;1 :CG, :S; SELECT TOP 1 1"),
        {QStringLiteral("EXEC stoksearch(=:CG, =:S)"), QStringLiteral(" SELECT 1 LIMIT 1")});
}

void TestDialectAdapter::rewrites()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(adaptToSqlite(input)), expected);
}

// Each row is an EXEC that adaptToSqlite must refuse to parse.
void TestDialectAdapter::rejectsUnreadableExec_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("no name") << QStringLiteral("EXEC");
    QTest::newRow("no value") << QStringLiteral("EXEC stoksearch @SFIELD=");
    QTest::newRow("empty argument") << QStringLiteral("EXEC stoksearch :A,,:B");
    QTest::newRow("missing comma") << QStringLiteral("EXEC stoksearch :A :B");
    // A T-SQL variable as an argument value has nothing to bind to, so it is refused.
    QTest::newRow("variable") << QStringLiteral("EXEC stoksearch @SFIELD=@X");
    QTest::newRow("status variable without a name") << QStringLiteral("EXEC @RS =");
    // OUTPUT needs a place to store the value, so it cannot follow a literal.
    QTest::newRow("output into a literal") << QStringLiteral("EXEC stoksearch @SFIELD='' OUTPUT");
}

void TestDialectAdapter::rejectsUnreadableExec()
{
    QFETCH(QString, input);
    // Passes only if a DatabaseError is thrown whose message starts with the EXEC-parse text
    // below.
    try {
        adaptToSqlite(input);
        QFAIL("an unreadable EXEC was accepted");
    } catch (const sql::DatabaseError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("EXEC ifadesi okunamadı")),
                 qPrintable(error.message()));
    }
}

void TestDialectAdapter::plainProcedureNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plain");
    // plainProcedureName strips brackets, the owner and the ;group number, keeping only the bare
    // name.
    QTest::newRow("plain") << QStringLiteral("stoksearch") << QStringLiteral("stoksearch");
    QTest::newRow("group") << QStringLiteral("stoksearch;1") << QStringLiteral("stoksearch");
    QTest::newRow("owner and group")
        << QStringLiteral("DBO.AKS_BASKET_INSERT;1") << QStringLiteral("AKS_BASKET_INSERT");
    QTest::newRow("brackets") << QStringLiteral("[dbo].[reklamsearch]")
                              << QStringLiteral("reklamsearch");
}

void TestDialectAdapter::plainProcedureNames()
{
    QFETCH(QString, name);
    QFETCH(QString, plain);
    QCOMPARE(plainProcedureName(name), plain);
}

void TestDialectAdapter::matchesArgumentsToDeclaredParameters()
{
    // Given values are bound without a prefix, and "s" in lower case, to show that statement
    // parameters are found regardless of case.
    sql::ParameterList given;
    given.bind(u"CG", 7);
    given.bind(u"s", QStringLiteral("FREN"));

    // Positional arguments skip the return value; named ones are found
    // without regard to case; literals and statement parameters mix.
    sql::ParameterList positional = procedureArguments(
        callOf(QStringLiteral("EXEC stoksearch :CG, 'BALATA'")), searchParameters, given);
    // The result holds every declared parameter, the return value included, so three entries for
    // two arguments.
    QCOMPARE(positional.size(), 3);
    QCOMPARE(positional.value(u"@carigrupid"), QVariant(7));
    QCOMPARE(positional.value(u"@SFIELD"), QVariant(QStringLiteral("BALATA")));
    // The return-value slot is present but is given no value.
    QVERIFY(!positional.value(u"@RETURN_VALUE").isValid());

    sql::ParameterList named =
        procedureArguments(callOf(QStringLiteral("EXEC stoksearch @sfield=:S, @CARIGRUPID=NULL")),
                           searchParameters, given);
    QCOMPARE(named.value(u"@SFIELD"), QVariant(QStringLiteral("FREN")));
    // A NULL literal leaves the parameter's value invalid.
    QVERIFY(!named.value(u"@carigrupid").isValid());
    // Index 1 is @carigrupid. Its type comes from the declared spec, not from the NULL literal.
    QCOMPARE(named.items().at(1).spec.type, sql::TypeInfo::integer());
}

void TestDialectAdapter::reportsArgumentErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // YOK is not among the given values, which bind only CG.
    QTest::newRow("statement parameter not given")
        << QStringLiteral("EXEC stoksearch :CG, :YOK")
        << QStringLiteral("Parametre değeri verilmedi: YOK");
    // @SFIELD2 is not one of searchParameters.
    QTest::newRow("unknown parameter name") << QStringLiteral("EXEC stoksearch @SFIELD2=:CG")
                                            << QStringLiteral("Parametre bulunamadı: @SFIELD2");
    // Three positional arguments, but only two parameters other than the return value.
    QTest::newRow("too many arguments")
        << QStringLiteral("EXEC stoksearch 1, 'A', 'B'")
        << QStringLiteral("Saklı yordama fazla parametre verildi: stoksearch");
    // @SFIELD is declared as Input, so passing it OUTPUT is refused by name.
    QTest::newRow("output into an input parameter")
        << QStringLiteral("EXEC stoksearch :CG, @SFIELD=:CG OUTPUT")
        << QStringLiteral("stoksearch saklı yordamının @SFIELD parametresi çıkış parametresi "
                          "değil; OUTPUT ile verilemez.");
}

void TestDialectAdapter::reportsArgumentErrors()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);
    sql::ParameterList given;
    // Only CG is bound, which every other row relies on.
    given.bind(u"CG", 7);
    try {
        procedureArguments(callOf(statement), searchParameters, given);
        QFAIL("the arguments were accepted");
    } catch (const sql::DatabaseError &error) {
        QCOMPARE(error.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestDialectAdapter)
#include "tst_dialectadapter.moc"
