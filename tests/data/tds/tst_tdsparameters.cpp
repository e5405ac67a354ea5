#include "data/sql/decimal.h"
#include "data/tds/parametermarkers.h"
#include "data/tds/parametertypes.h"

#include <QDateTime>
#include <QTest>

Q_DECLARE_METATYPE(b2b::sql::Parameter)

using namespace b2b;

namespace {

sql::Parameter undeclared(const QString &name, const QVariant &value)
{
    return sql::Parameter{sql::ParamSpec{name, sql::TypeInfo{}, sql::ParamDirection::Input}, value,
                          false};
}

sql::Parameter declared(const QString &name, const sql::TypeInfo &type, const QVariant &value)
{
    return sql::Parameter{sql::ParamSpec{name, type, sql::ParamDirection::Input}, value, true};
}

QVariant decimal(const char *text)
{
    return QVariant::fromValue(sql::Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

class TestTdsParameters : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("string literal with doubled quote")
            << "SELECT 'it''s :x', :y" << none << "SELECT 'it''s :x', @y";
        QTest::newRow("unicode literal")
            << "SELECT N'saat 10:30 :x' + :y" << none << "SELECT N'saat 10:30 :x' + @y";
        QTest::newRow("bracketed identifier") << "SELECT [a:b]], :c] FROM T WHERE Z=:Z" << none
                                              << "SELECT [a:b]], :c] FROM T WHERE Z=@Z";
        QTest::newRow("quoted identifier")
            << R"(SELECT "x:y" FROM T WHERE Z=:Z)" << none << R"(SELECT "x:y" FROM T WHERE Z=@Z)";
        QTest::newRow("line comment")
            << "SELECT 1 -- :not\nWHERE A=:A" << none << "SELECT 1 -- :not\nWHERE A=@A";
        QTest::newRow("line comment at end") << "SELECT :A -- :not" << none << "SELECT @A -- :not";
        QTest::newRow("block comment, nested")
            << "SELECT /* :a /* :b */ :c */ :d" << none << "SELECT /* :a /* :b */ :c */ @d";
        QTest::newRow("scope operator") << "SELECT geography::Point(:LAT, :LON, 4326)" << none
                                        << "SELECT geography::Point(@LAT, @LON, 4326)";
        QTest::newRow("lonely colon") << "SELECT : , ':'" << none << "SELECT : , ':'";
        QTest::newRow("unterminated literal kept") << "SELECT 'abc :x" << none << "SELECT 'abc :x";
        QTest::newRow("empty text becomes constant")
            << "UPDATE T SET NOTE=:NOTE, KOD=:KOD WHERE ID=:ID" << QStringList{"note"}
            << "UPDATE T SET NOTE=N'', KOD=@KOD WHERE ID=@ID";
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
        QTest::newRow("decimal") << undeclared("FIYAT", decimal("-12.500000"))
                                 << "@FIYAT decimal(8,6)";
        QTest::newRow("decimal below one") << undeclared("D", decimal("0.05")) << "@D decimal(2,2)";
        QTest::newRow("decimal zero") << undeclared("D", decimal("0")) << "@D decimal(1,0)";
        QTest::newRow("decimal of 38 digits")
            << undeclared("D", decimal("12345678901234567890123456.123456789012"))
            << "@D decimal(38,12)";
        QTest::newRow("datetime") << undeclared("TARIH",
                                                QDateTime(QDate(2024, 2, 29), QTime(13, 5)))
                                  << "@TARIH datetime";
        QTest::newRow("short text")
            << undeclared("KOD", QStringLiteral("Şişli")) << "@KOD nvarchar(16)";
        QTest::newRow("text of 16") << undeclared("KOD", QString(16, u'ğ')) << "@KOD nvarchar(16)";
        QTest::newRow("text of 17") << undeclared("KOD", QString(17, u'ğ')) << "@KOD nvarchar(32)";
        QTest::newRow("text of 150 Turkish letters")
            << undeclared("ADI", QString(150, u'ı')) << "@ADI nvarchar(256)";
        QTest::newRow("text of 3000 Turkish letters")
            << undeclared("NOT", QString(3000, u'Ç')) << "@NOT nvarchar(4000)";
        QTest::newRow("text of 4000")
            << undeclared("NOT", QString(4000, u'ş')) << "@NOT nvarchar(4000)";
        QTest::newRow("text of 4001")
            << undeclared("NOT", QString(4001, u'ş')) << "@NOT nvarchar(max)";
        QTest::newRow("bytes") << undeclared("PIC", QByteArray("\x89PNG")) << "@PIC varbinary(max)";
        QTest::newRow("null") << undeclared("X", QVariant()) << "@X nvarchar(1)";
        QTest::newRow("invalid decimal is null")
            << undeclared("X", QVariant::fromValue(sql::Decimal())) << "@X nvarchar(1)";
        QTest::newRow("name with marker") << undeclared(":CODE", 1) << "@CODE int";
        QTest::newRow("declared type wins over value")
            << declared("MIKTAR", sql::TypeInfo::decimal(18, 6), 3) << "@MIKTAR decimal(18,6)";
        QTest::newRow("declared text")
            << declared("KOD", sql::TypeInfo::text(100), QString("a")) << "@KOD nvarchar(100)";
        QTest::newRow("declared byte text")
            << declared("SFIELD", sql::TypeInfo::byteText(200), QVariant())
            << "@SFIELD varchar(200)";
        QTest::newRow("declared smallint null")
            << declared("@TIP", sql::TypeInfo::smallInt(), QVariant()) << "@TIP smallint";
    }

    void declarations()
    {
        QFETCH(sql::Parameter, parameter);
        QTEST(tds::parameterDeclarations({parameter}), "declaration");
    }

    void declarationListIsCommaSeparatedInOrder()
    {
        const QList<sql::Parameter> parameters{undeclared("CID", 7),
                                               undeclared("CODE", QStringLiteral("120.01")),
                                               declared("CGI", sql::TypeInfo::integer(), 3)};
        QCOMPARE(tds::parameterDeclarations(parameters),
                 QStringLiteral("@CID int, @CODE nvarchar(16), @CGI int"));
    }
};

QTEST_GUILESS_MAIN(TestTdsParameters)
#include "tst_tdsparameters.moc"
