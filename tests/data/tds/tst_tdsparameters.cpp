/*
 * Tests how statements are prepared for SQL Server: ':name' markers are rewritten as '@name',
 * sp_executesql declarations are derived from parameter types or values, procedure calls become
 * EXEC text, and several calls are packed into one batch. The helpers build sql::Parameter values
 * in three shapes: undeclared ones whose type follows the QVariant, declared ones with an explicit
 * TypeInfo, and procedure arguments with a direction. procedureStatement and BatchWriter both
 * write empty texts as constants and keep other values as bound variables, and
 * parameterDeclarations reads back what each result will declare. readCallEnd closes the loop by
 * copying a call's end-marker row back into that call's outputs and result.
 */
#include "data/sql/decimal.h"
#include "data/tds/batchstatement.h"
#include "data/tds/parametermarkers.h"
#include "data/tds/parametertypes.h"
#include "data/tds/procedurestatement.h"

#include <QDateTime>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// Lets sql::Parameter serve as a QTest data column, since QFETCH needs a declared metatype.
Q_DECLARE_METATYPE(b2b::sql::Parameter)

using namespace b2b;

namespace {

sql::Parameter undeclared(const QString &name, const QVariant &value)
{
    // The trailing false marks the type as undeclared, and the declaration rows show that the
    // declaration then follows the QVariant rather than the empty TypeInfo.
    return sql::Parameter{sql::ParamSpec{name, sql::TypeInfo{}, sql::ParamDirection::Input}, value,
                          false};
}

sql::Parameter declared(const QString &name, const sql::TypeInfo &type, const QVariant &value)
{
    return sql::Parameter{sql::ParamSpec{name, type, sql::ParamDirection::Input}, value, true};
}

// Like declared, but with a direction, since procedure arguments may be input/output or the return
// value.
sql::Parameter argument(const QString &name, const sql::TypeInfo &type, const QVariant &value,
                        sql::ParamDirection direction = sql::ParamDirection::Input)
{
    return sql::Parameter{sql::ParamSpec{name, type, direction}, value, true};
}

// Carries no value; the name defaults to @RETURN_VALUE, but a call may use its own, as the @DURUM
// row shows.
sql::Parameter returnValue(const QString &name = QStringLiteral("@RETURN_VALUE"))
{
    return argument(name, sql::TypeInfo::integer(), QVariant(), sql::ParamDirection::ReturnValue);
}

sql::ParameterList listOf(const QList<sql::Parameter> &parameters)
{
    sql::ParameterList list;
    // Copies the parameters in the given order into the list's items, names unchanged.
    list.items() = parameters;
    return list;
}

// A non-null empty string, which the rows below keep apart from a null QVariant: only this value,
// not NULL or a blank, counts as empty text.
const QString empty = QStringLiteral("");

// Parsing from text keeps the written scale, so "1.5" and "1.50" remain different values, as a row
// of equalInputsShareAVariable requires.
QVariant decimal(const char *text)
{
    return QVariant::fromValue(sql::Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

class TestTdsParameters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Decimal must be registered before any data row wraps one in a QVariant.
    void initTestCase() { sql::registerDecimalMetaType(); }

    void markers_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("emptyTextNames");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        QTest::newRow("simple") << "SELECT * FROM CARI WHERE KOD=:CODE" << none
                                << "SELECT * FROM CARI WHERE KOD=@CODE";
        QTest::newRow("several and repeated")
            << "WHERE I.CARIGRUPID=:CGI AND A.CARIID=:CID OR B.CARIID=:CID" << none
            << "WHERE I.CARIGRUPID=@CGI AND A.CARIID=@CID OR B.CARIID=@CID";
        QTest::newRow("at end and before punctuation")
            << "VALUES(:A,:B_2);SELECT :c" << none << "VALUES(@A,@B_2);SELECT @c";
        QTest::newRow("Turkish letters in name")
            << "WHERE X=:ŞUBE AND Y=:sıra" << none << "WHERE X=@ŞUBE AND Y=@sıra";
        // Inside a literal a doubled quote stands for one quote and does not end it, so ':x' stays
        // text and only ':y' after the literal changes.
        QTest::newRow("string literal with doubled quote")
            << "SELECT 'it''s :x', :y" << none << "SELECT 'it''s :x', @y";
        QTest::newRow("unicode literal")
            << "SELECT N'saat 10:30 :x' + :y" << none << "SELECT N'saat 10:30 :x' + @y";
        // Inside brackets ']]' stands for one bracket, so the identifier runs on to the single ']'
        // after ':c', and only :Z is a marker.
        QTest::newRow("bracketed identifier") << "SELECT [a:b]], :c] FROM T WHERE Z=:Z" << none
                                              << "SELECT [a:b]], :c] FROM T WHERE Z=@Z";
        QTest::newRow("quoted identifier")
            << R"(SELECT "x:y" FROM T WHERE Z=:Z)" << none << R"(SELECT "x:y" FROM T WHERE Z=@Z)";
        // A line comment hides markers only up to the newline; :A on the next line is rewritten.
        QTest::newRow("line comment")
            << "SELECT 1 -- :not\nWHERE A=:A" << none << "SELECT 1 -- :not\nWHERE A=@A";
        QTest::newRow("line comment at end") << "SELECT :A -- :not" << none << "SELECT @A -- :not";
        QTest::newRow("block comment, nested")
            << "SELECT /* :a /* :b */ :c */ :d" << none << "SELECT /* :a /* :b */ :c */ @d";
        // '::' is the scope operator, not a marker, and the markers after it still become @LAT and
        // @LON.
        QTest::newRow("scope operator") << "SELECT geography::Point(:LAT, :LON, 4326)" << none
                                        << "SELECT geography::Point(@LAT, @LON, 4326)";
        // A colon with no name after it, and one inside a literal, stay as written.
        QTest::newRow("lonely colon") << "SELECT : , ':'" << none << "SELECT : , ':'";
        QTest::newRow("unterminated literal kept") << "SELECT 'abc :x" << none << "SELECT 'abc :x";
        // Names in emptyTextNames match regardless of case ('note' against :NOTE), and each such
        // marker becomes the constant N'' instead of a variable.
        QTest::newRow("empty text becomes constant")
            << "UPDATE T SET NOTE=:NOTE, KOD=:KOD WHERE ID=:ID" << QStringList{"note"}
            << "UPDATE T SET NOTE=N'', KOD=@KOD WHERE ID=@ID";
        // Matching is by whole name, so NOTE leaves :NOTES untouched.
        QTest::newRow("empty text name must match whole name")
            << "SELECT :NOTES, :NOTE" << QStringList{"NOTE"} << "SELECT @NOTES, N''";
    }

    void markers()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, emptyTextNames);
        QTEST(tds::toServerParameters(statement, emptyTextNames), "expected");
    }

    void declarations_data()
    {
        QTest::addColumn<sql::Parameter>("parameter");
        QTest::addColumn<QString>("declaration");

        QTest::newRow("int") << undeclared("CID", 42) << "@CID int";
        QTest::newRow("qlonglong") << undeclared("ID", qlonglong(1) << 40) << "@ID bigint";
        QTest::newRow("bool") << undeclared("ONAY", true) << "@ONAY bit";
        QTest::newRow("double") << undeclared("ORAN", 18.5) << "@ORAN float";
        // Precision counts all digits and scale the fractional ones: -12.500000 has 2 integer and
        // 6 fractional digits, so decimal(8,6); the sign does not count, trailing zeros do.
        QTest::newRow("decimal") << undeclared("FIYAT", decimal("-12.500000"))
                                 << "@FIYAT decimal(8,6)";
        // 0.05 has no integer digits, so precision equals scale, decimal(2,2), while 0 still gets
        // a precision of 1.
        QTest::newRow("decimal below one") << undeclared("D", decimal("0.05")) << "@D decimal(2,2)";
        QTest::newRow("decimal zero") << undeclared("D", decimal("0")) << "@D decimal(1,0)";
        // 26 integer and 12 fractional digits reach the 38-digit limit exactly.
        QTest::newRow("decimal of 38 digits")
            << undeclared("D", decimal("12345678901234567890123456.123456789012"))
            << "@D decimal(38,12)";
        QTest::newRow("datetime") << undeclared("TARIH",
                                                QDateTime(QDate(2024, 2, 29), QTime(13, 5)))
                                  << "@TARIH datetime";
        // Text lengths round up to a power of two starting at 16: Şişli with 5 characters and 16
        // characters both give 16, 17 gives 32 and 150 gives 256.
        QTest::newRow("short text")
            << undeclared("KOD", QStringLiteral("Şişli")) << "@KOD nvarchar(16)";
        QTest::newRow("text of 16") << undeclared("KOD", QString(16, u'ğ')) << "@KOD nvarchar(16)";
        QTest::newRow("text of 17") << undeclared("KOD", QString(17, u'ğ')) << "@KOD nvarchar(32)";
        // Lengths count UTF-16 characters, not bytes, so Turkish letters weigh the same as ASCII
        // ones.
        QTest::newRow("text of 150 Turkish letters")
            << undeclared("ADI", QString(150, u'ı')) << "@ADI nvarchar(256)";
        // 3000 would round up to 4096, above the nvarchar limit, so it is cut to 4000; from 4001
        // on the type becomes nvarchar(max).
        QTest::newRow("text of 3000 Turkish letters")
            << undeclared("NOT", QString(3000, u'Ç')) << "@NOT nvarchar(4000)";
        QTest::newRow("text of 4000")
            << undeclared("NOT", QString(4000, u'ş')) << "@NOT nvarchar(4000)";
        QTest::newRow("text of 4001")
            << undeclared("NOT", QString(4001, u'ş')) << "@NOT nvarchar(max)";
        QTest::newRow("bytes") << undeclared("PIC", QByteArray("\x89PNG")) << "@PIC varbinary(max)";
        // A null value, and an invalid Decimal treated as null, has nothing to size a type from
        // and gets nvarchar(1).
        QTest::newRow("null") << undeclared("X", QVariant()) << "@X nvarchar(1)";
        QTest::newRow("invalid decimal is null")
            << undeclared("X", QVariant::fromValue(sql::Decimal())) << "@X nvarchar(1)";
        // A leading ':' or '@' on the name is dropped and '@' put back, so both spellings declare
        // the same name, as the @TIP row shows too.
        QTest::newRow("name with marker") << undeclared(":CODE", 1) << "@CODE int";
        // With the declared flag set, the TypeInfo decides even though the value 3 alone would
        // give int.
        QTest::newRow("declared type wins over value")
            << declared("MIKTAR", sql::TypeInfo::decimal(18, 6), 3) << "@MIKTAR decimal(18,6)";
        QTest::newRow("declared text")
            << declared("KOD", sql::TypeInfo::text(100), QString("a")) << "@KOD nvarchar(100)";
        QTest::newRow("declared byte text")
            << declared("SFIELD", sql::TypeInfo::byteText(200), QVariant())
            << "@SFIELD varchar(200)";
        QTest::newRow("declared smallint null")
            << declared("@TIP", sql::TypeInfo::smallInt(), QVariant()) << "@TIP smallint";
        // Input/output and return value parameters are both declared with OUTPUT.
        QTest::newRow("input/output")
            << argument("@RETURNID", sql::TypeInfo::integer(), 0, sql::ParamDirection::InputOutput)
            << "@RETURNID int OUTPUT";
        QTest::newRow("return value") << returnValue() << "@RETURN_VALUE int OUTPUT";
    }

    void declarations()
    {
        QFETCH(sql::Parameter, parameter);
        QTEST(tds::parameterDeclarations({parameter}), "declaration");
    }

    void declarationListIsCommaSeparatedInOrder()
    {
        // "120.01" is a string, so @CODE gets nvarchar(16) rather than a decimal type, and the
        // declared @CGI keeps its place after it.
        const QList<sql::Parameter> parameters{undeclared("CID", 7),
                                               undeclared("CODE", QStringLiteral("120.01")),
                                               declared("CGI", sql::TypeInfo::integer(), 3)};
        QCOMPARE(tds::parameterDeclarations(parameters),
                 QStringLiteral("@CID int, @CODE nvarchar(16), @CGI int"));
    }

    void emptyTextArgument_data()
    {
        QTest::addColumn<sql::Parameter>("parameter");
        QTest::addColumn<bool>("empty");

        // Only a non-null, zero-length string for a text type counts as empty, whatever the text
        // type or direction; NULL, a blank and an empty string for an int do not.
        const auto word = sql::TypeInfo::byteText(200);
        QTest::newRow("empty byte text") << argument("@SFIELD2", word, empty) << true;
        QTest::newRow("empty Unicode text")
            << argument("@ADI", sql::TypeInfo::text(50), empty) << true;
        QTest::newRow("empty long text")
            << argument("@NOT", sql::TypeInfo::longText(), empty) << true;
        QTest::newRow("empty input/output text")
            << argument("@KOD", word, empty, sql::ParamDirection::InputOutput) << true;
        QTest::newRow("NULL text") << argument("@SFIELD2", word, QVariant()) << false;
        QTest::newRow("blank is not empty")
            << argument("@SFIELD2", word, QStringLiteral(" ")) << false;
        QTest::newRow("empty string for a number")
            << argument("@ID", sql::TypeInfo::integer(), empty) << false;
    }

    void emptyTextArgument()
    {
        QFETCH(sql::Parameter, parameter);
        // The list starts with a return value that has no text, so the result depends on the
        // parameter under test.
        QTEST(tds::hasEmptyTextArgument(listOf({returnValue(), parameter})), "empty");
    }

    void procedureStatement_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QList<sql::Parameter>>("parameters");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("declarations");

        const auto word = sql::TypeInfo::byteText(200);
        // Empty byte texts are written as '' and drop out of the declarations, while the non-empty
        // @SFIELD1 stays bound as varchar(200) and the return status is declared first.
        QTest::newRow("unused search words are empty byte texts")
            << "stoksearchALL"
            << QList<sql::Parameter>{returnValue(),
                                     argument("@carigrupid", sql::TypeInfo::integer(), 7),
                                     argument("@SFIELD1", word, QStringLiteral("FREN")),
                                     argument("@SFIELD2", word, empty),
                                     argument("@SFIELD3", word, empty)}
            << "EXEC @RETURN_VALUE = [stoksearchALL] @carigrupid=@carigrupid, "
               "@SFIELD1=@SFIELD1, @SFIELD2='', @SFIELD3=''"
            << "@RETURN_VALUE int OUTPUT, @carigrupid int, @SFIELD1 varchar(200)";
        // An empty nvarchar becomes the Unicode constant N''; a list without a return value
        // parameter still gets @RETURN_VALUE as the EXEC target and first declaration.
        QTest::newRow("empty Unicode text")
            << "P" << QList<sql::Parameter>{argument("@ADI", sql::TypeInfo::text(50), empty)}
            << "EXEC @RETURN_VALUE = [P] @ADI=N''"
            << "@RETURN_VALUE int OUTPUT";
        // The return value parameter may stand anywhere in the list under any name; it still
        // becomes the EXEC target and the first declaration.
        QTest::newRow("return status under the declared name")
            << "P" << QList<sql::Parameter>{argument("@SFIELD", word, empty), returnValue("@DURUM")}
            << "EXEC @DURUM = [P] @SFIELD=''"
            << "@DURUM int OUTPUT";
        // An output must stay a variable to receive its value, so instead of being written inline
        // an empty input/output text is preset by a SET before the EXEC and declared OUTPUT.
        QTest::newRow("empty input/output text is preset")
            << "P"
            << QList<sql::Parameter>{argument("@KOD", sql::TypeInfo::text(20), empty,
                                              sql::ParamDirection::InputOutput),
                                     argument("@ETIKET", word, empty,
                                              sql::ParamDirection::InputOutput)}
            << "SET @KOD=N'';\nSET @ETIKET='';\n"
               "EXEC @RETURN_VALUE = [P] @KOD=@KOD OUTPUT, @ETIKET=@ETIKET OUTPUT"
            << "@RETURN_VALUE int OUTPUT, @KOD nvarchar(20) OUTPUT, @ETIKET varchar(200) OUTPUT";
        // A NULL text stays a bound variable, only an empty text is written inline, and the 0 for
        // @RETURNID stays a bound value.
        QTest::newRow("input/output value and NULL text stay parameters")
            << "MB_SIPARIS_INSUPD_DT"
            << QList<sql::Parameter>{returnValue(), argument("@ACIKLAMA", word, QVariant()),
                                     argument("@NOT", word, empty),
                                     argument("@RETURNID", sql::TypeInfo::integer(), 0,
                                              sql::ParamDirection::InputOutput)}
            << "EXEC @RETURN_VALUE = [MB_SIPARIS_INSUPD_DT] @ACIKLAMA=@ACIKLAMA, @NOT='', "
               "@RETURNID=@RETURNID OUTPUT"
            << "@RETURN_VALUE int OUTPUT, @ACIKLAMA varchar(200), @RETURNID int OUTPUT";
        // A ']' in the procedure name is doubled inside the brackets, so a]b becomes [a]]b].
        QTest::newRow("bracket in the procedure name")
            << "a]b" << QList<sql::Parameter>{argument("@X", word, empty)}
            << "EXEC @RETURN_VALUE = [a]]b] @X=''"
            << "@RETURN_VALUE int OUTPUT";
    }

    void procedureStatement()
    {
        QFETCH(QString, procedure);
        QFETCH(QList<sql::Parameter>, parameters);
        const tds::ProcedureStatement call = tds::procedureStatement(procedure, listOf(parameters));
        QTEST(call.statement, "statement");
        QTEST(tds::parameterDeclarations(call.parameters), "declarations");
        // The first parameter is always the return status, and its name is the one the statement
        // assigns with EXEC @name =.
        QCOMPARE(call.returnStatusName, call.parameters.first().spec.name);
    }

    // What sp_executesql binds carries the caller's values; an empty
    // input/output text travels as NULL and gets '' from the statement.
    void procedureStatementValues()
    {
        const auto word = sql::TypeInfo::byteText(200);
        const sql::ParameterList params = listOf(
            {returnValue(), argument("@carigrupid", sql::TypeInfo::integer(), 7),
             argument("@SFIELD1", word, QStringLiteral("FREN")), argument("@SFIELD2", word, empty),
             argument("@KOD", word, empty, sql::ParamDirection::InputOutput)});
        const tds::ProcedureStatement call = tds::procedureStatement(u"stoksearchALL", params);

        // Five parameters go in and four come out: the empty input @SFIELD2 is written inline and
        // dropped, while the empty input/output @KOD stays with a null value and gets its '' from
        // a SET in the statement.
        QCOMPARE(call.parameters.size(), 4);
        QCOMPARE(call.parameters[0].spec.direction, sql::ParamDirection::ReturnValue);
        QVERIFY(!call.parameters[0].value.isValid());
        QCOMPARE(call.parameters[1].value, QVariant(7));
        QCOMPARE(call.parameters[2].value, QVariant(QStringLiteral("FREN")));
        QCOMPARE(call.parameters[3].spec.name, QStringLiteral("@KOD"));
        QCOMPARE(call.parameters[3].spec.direction, sql::ParamDirection::InputOutput);
        QVERIFY(!call.parameters[3].value.isValid());
    }

    // Several calls in one sp_executesql: each statement keeps its own text
    // and declarations, each value travels as a variable of the first call
    // that sends it, a procedure's return status and outputs are variables
    // of the batch, and a marker after each call tells where its results
    // end and what its outputs became.
    void batchOfSeveralCalls()
    {
        // bind takes names without the ':' marker, matching :CID and :NOTE in the statement text.
        sql::ParameterList statementParams;
        statementParams.bind(u"CID", 42);
        statementParams.bind(u"NOTE", empty);
        const sql::ParameterList procedureParams = listOf(
            {returnValue(), argument("@SIRANO", sql::TypeInfo::smallInt(), 1),
             argument("@CARIID", sql::TypeInfo::integer(), 42),
             argument("@RETURNID", sql::TypeInfo::integer(), QVariant(),
                      sql::ParamDirection::InputOutput),
             argument("@FISNO", sql::TypeInfo::byteText(15), QStringLiteral("A-1"),
                      sql::ParamDirection::InputOutput),
             argument("@KOD", sql::TypeInfo::text(20), empty, sql::ParamDirection::InputOutput)});
        const QList<sql::Call> calls{
            sql::Call::statement(u"SELECT 'it''s' FROM T WHERE ID=:CID AND X=:NOTE"_s,
                                 statementParams),
            sql::Call::procedure(u"MB_SIPARIS_INSUPD_DT"_s, procedureParams),
        };
        tds::BatchWriter writer;
        for (const sql::Call &call : calls)
            QVERIFY(writer.append(call));
        const tds::BatchStatement batch = writer.batch();
        // The inner statement is quoted again for sp_executesql, so 'it''s' becomes ''it''''s''.
        // Values get a prefix with the index of their call (c0_, c1_), and call 1's outputs become
        // o1_ variables declared before its EXEC. @CARIID reuses @c0_CID because call 0 already
        // sent the int 42, and @NOTE and @o1_KOD take N'' as constants. @FISNO's input reaches
        // @o1_FISNO by a SET from the bound @c1_FISNO, while the null @RETURNID needs no bound
        // variable.
        QCOMPARE(batch.statement,
                 u"SET XACT_ABORT ON;\n"
                 "EXEC sp_executesql N'SELECT ''it''''s'' FROM T WHERE ID=@CID AND X=@NOTE', "
                 "N'@CID int, @NOTE nvarchar(16)', @CID=@c0_CID, @NOTE=N'';\n"
                 "SELECT 0 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS];\n"
                 "DECLARE @o1_RETURN_VALUE int, @o1_RETURNID int, @o1_FISNO varchar(15), "
                 "@o1_KOD nvarchar(20);\n"
                 "SET @o1_FISNO=@c1_FISNO;\n"
                 "SET @o1_KOD=N'';\n"
                 "EXEC @o1_RETURN_VALUE = [MB_SIPARIS_INSUPD_DT] @SIRANO=@c1_SIRANO, "
                 "@CARIID=@c0_CID, @RETURNID=@o1_RETURNID OUTPUT, @FISNO=@o1_FISNO OUTPUT, "
                 "@KOD=@o1_KOD OUTPUT;\n"
                 "SELECT 1 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS], "
                 "@o1_RETURN_VALUE AS [B2B_RETURN_STATUS], @o1_RETURNID AS [RETURNID], "
                 "@o1_FISNO AS [FISNO], @o1_KOD AS [KOD];"_s);
        // Three variables remain, the shared CID, SIRANO and FISNO's input, listed in order of
        // first use, so the first holds 42 and the last "A-1".
        QCOMPARE(tds::parameterDeclarations(batch.parameters),
                 u"@c0_CID int, @c1_SIRANO smallint, @c1_FISNO varchar(15)"_s);
        QCOMPARE(batch.parameters.first().value, QVariant(42));
        QCOMPARE(batch.parameters.last().value, QVariant(u"A-1"_s));
    }

    // An input reuses an earlier variable only when the server would get
    // the very same typed value.
    void equalInputsShareAVariable_data()
    {
        QTest::addColumn<sql::Parameter>("first");
        QTest::addColumn<sql::Parameter>("second");
        QTest::addColumn<bool>("shared");

        const QDateTime noon(QDate(2024, 9, 17), QTime(12, 0));
        // Passes one parameter twice, so these rows check that identical typed values are shared.
        const auto same = [](const char *name, const sql::Parameter &parameter) {
            QTest::newRow(name) << parameter << parameter << true;
        };
        same("int", undeclared(u"A"_s, 7));
        same("text", undeclared(u"A"_s, u"FREN"_s));
        same("double", undeclared(u"A"_s, 0.1));
        same("date and time", undeclared(u"A"_s, noon));
        same("NULL of one type", declared(u"A"_s, sql::TypeInfo::integer(), QVariant()));
        same("declared decimal", declared(u"A"_s, sql::TypeInfo::decimal(18, 6), decimal("2.5")));
        QTest::newRow("int and text of the same digits")
            << undeclared(u"A"_s, 5) << undeclared(u"A"_s, u"5"_s) << false;
        QTest::newRow("int and bigint")
            << undeclared(u"A"_s, 5) << undeclared(u"A"_s, qint64(5)) << false;
        QTest::newRow("int and bit") << undeclared(u"A"_s, 1) << undeclared(u"A"_s, true) << false;
        // Doubles are compared exactly, so values one representable step apart need a second
        // variable.
        QTest::newRow("doubles a bit apart")
            << undeclared(u"A"_s, 0.1) << undeclared(u"A"_s, std::nextafter(0.1, 1.0)) << false;
        QTest::newRow("text in another case")
            << undeclared(u"A"_s, u"fren"_s) << undeclared(u"A"_s, u"FREN"_s) << false;
        QTest::newRow("times half a second apart")
            << undeclared(u"A"_s, noon) << undeclared(u"A"_s, noon.addMSecs(500)) << false;
        // Scale belongs to the type: 1.5 and 1.50 would declare decimal(2,1) and decimal(3,2).
        QTest::newRow("decimals of another scale")
            << undeclared(u"A"_s, decimal("1.5")) << undeclared(u"A"_s, decimal("1.50")) << false;
        QTest::newRow("same value, declared lengths differ")
            << declared(u"A"_s, sql::TypeInfo::text(20), u"FREN"_s)
            << declared(u"A"_s, sql::TypeInfo::text(40), u"FREN"_s) << false;
        QTest::newRow("NULL and empty text")
            << declared(u"A"_s, sql::TypeInfo::text(20), QVariant())
            << declared(u"A"_s, sql::TypeInfo::text(20), empty) << false;
    }

    void equalInputsShareAVariable()
    {
        QFETCH(sql::Parameter, first);
        QFETCH(sql::Parameter, second);
        QFETCH(bool, shared);

        tds::BatchWriter writer;
        QVERIFY(writer.append(sql::Call::statement(u"SELECT :A"_s, listOf({first}))));
        // Renaming keeps the value but gives the second call its own marker, so sharing shows as
        // @B=@c0_A in the text.
        second.spec.name = u"B"_s;
        QVERIFY(writer.append(sql::Call::statement(u"SELECT :B"_s, listOf({second}))));
        const tds::BatchStatement batch = writer.batch();
        QCOMPARE(batch.statement.contains(u"@B=@c0_A"_s), shared);
        // An empty text is a constant, never a variable.
        const bool secondIsConstant = second.value == QVariant(empty);
        // One variable when the value was shared or the second is an empty text written as a
        // constant; otherwise each call sends its own.
        QCOMPARE(batch.parameters.size(), shared || secondIsConstant ? 1 : 2);
    }

    // What a call's end marker reports reaches that call: the row count of
    // a call without rows, the return status (also into a declared return
    // value) and the outputs; inputs keep their values.
    void endMarkerReturnsOutputs()
    {
        sql::Call call = sql::Call::procedure(
            u"AKS_BASKET_INSERT"_s,
            listOf({returnValue(), argument("@stokid", sql::TypeInfo::integer(), 10),
                    argument("@RETURNSTKHARID", sql::TypeInfo::integer(), QVariant(),
                             sql::ParamDirection::InputOutput)}));
        sql::ResultSet marker;
        for (const QStringView name :
             {tds::kCallEndColumn, tds::kCallRowsColumn, tds::kReturnStatusColumn,
              QStringView(u"RETURNSTKHARID"), QStringView(u"stokid")})
            marker.columns.append(sql::Column{name.toString(), sql::TypeInfo::integer()});
        // The marker row holds call end 3, row count 1, return status -4, the output 77 and 99
        // under the name of the input @stokid.
        marker.rows.append({3, 1, -4, 77, 99});

        sql::ExecResult result;
        tds::readCallEnd(marker, call, result);
        // With no result sets, rowsAffected comes from the row-count column, 1 here.
        QCOMPARE(result.rowsAffected, 1);
        QCOMPARE(result.returnStatus, std::optional<int>(-4));
        // The return status also lands in the @RETURN_VALUE parameter, and outputs are matched to
        // columns named without the '@'.
        QCOMPARE(call.params.value(u"@RETURN_VALUE"), QVariant(-4));
        QCOMPARE(call.params.value(u"@RETURNSTKHARID"), QVariant(77));
        // An input is not overwritten even though the marker has a column of its name, so @stokid
        // stays 10 rather than 99.
        QCOMPARE(call.params.value(u"@stokid"), QVariant(10));

        // A call that returned rows keeps the count db-lib reported.
        sql::ExecResult selected;
        // Once the call has a result set, the marker's count of 1 is ignored and rowsAffected is
        // -1.
        selected.resultSets.append(sql::ResultSet{});
        tds::readCallEnd(marker, call, selected);
        QCOMPARE(selected.rowsAffected, -1);
    }

    // A request takes calls while their new variables fit: a value an
    // earlier call sent costs nothing, nor do return statuses and outputs
    // without a value; the first call goes whatever its size.
    void chunkCountsVariablesAfterSharing()
    {
        const auto line = [](int product) {
            const auto price = sql::TypeInfo::decimal(18, 6);
            return sql::Call::procedure(
                u"AKS_BASKET_INSERT"_s,
                listOf({argument("@cariid", sql::TypeInfo::integer(), 1001),
                        argument("@stokid", sql::TypeInfo::integer(), product),
                        argument("@fiyat", price, decimal("12.5")),
                        argument("@ISKONTOLUFIYAT", price, decimal("12.5")),
                        argument("@RETURNSTKHARID", sql::TypeInfo::integer(), QVariant(),
                                 sql::ParamDirection::InputOutput)}));
        };
        // Each request may hold at most 4 bound variables.
        tds::BatchWriter writer(4);
        QVERIFY(writer.append(line(10)));
        // Call 1 needs 3 variables: 1001, 10, and one 12.5 shared by both decimal(18,6) prices;
        // the output without a value costs none.
        QCOMPARE(writer.parameterCount(), 3);
        QVERIFY(writer.append(line(11)));
        // Call 2 shares 1001 and 12.5 and adds only its product 11, reaching 4.
        QCOMPARE(writer.parameterCount(), 4);
        QVERIFY(writer.append(line(10))); // every value already bound
        // Product 12 would be a fifth variable, so append refuses and the writer keeps its three
        // calls and four variables.
        QVERIFY(!writer.append(line(12)));
        QCOMPARE(writer.callCount(), 3);
        QCOMPARE(writer.parameterCount(), 4);

        // With a limit of 2, the first call still goes in with 3 variables, but no second call is
        // accepted.
        tds::BatchWriter small(2);
        QVERIFY(small.append(line(10)));
        QCOMPARE(small.parameterCount(), 3);
        QVERIFY(!small.append(line(11)));
        QCOMPARE(small.callCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTdsParameters)
#include "tst_tdsparameters.moc"
