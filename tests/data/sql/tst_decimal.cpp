/*
 * Table-driven QTest cases for sql::Decimal: parsing to a canonical string, rescaling with
 * half-away-from-zero rounding, conversion to and from 64-bit units, conversion from double and
 * QVariant, and +, -, * and division at a chosen scale. An invalid Decimal prints as an empty
 * string, so each failure row simply expects "". Two smaller cases check ParameterList name
 * matching and the SQL Server type names made from TypeInfo.
 */
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sql/fieldtype.h"
#include "data/sql/parameter.h"

#include <QTest>

using namespace Qt::StringLiterals;

using b2b::sql::Decimal;

// Needed so TypeInfo can be a QTest column type in sqlServerTypeNames_data().
Q_DECLARE_METATYPE(b2b::sql::TypeInfo)

class tst_Decimal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty "canonical" means the text must be rejected. Rows that parse keep their trailing
    // zeros, so the scale is taken from the digits as written.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("integer") << "123"
                                 << "123";
        QTest::newRow("leading zeros") << "007.50"
                                       << "7.50";
        QTest::newRow("plus sign") << "+12.340"
                                   << "12.340";
        // The row expects the sign of a zero to be dropped while the scale of 2 is kept.
        QTest::newRow("negative zero") << "-0.00"
                                       << "0.00";
        // 26 integer digits plus 12 fraction digits make 38 in all.
        QTest::newRow("38 digits") << "12345678901234567890123456.123456789012"
                                   << "12345678901234567890123456.123456789012";
        QTest::newRow("no integer part") << ".5"
                                         << "0.5";
        // Only '.' is accepted as the point; "1,5" must fail rather than read as 1 or 15.
        QTest::newRow("comma is not a point") << "1,5"
                                              << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("dangling point") << "12."
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QTEST(Decimal::fromString(text).toString(), "canonical");
    }

    // Rounding is half away from zero on the exact decimal digits. For example, 2.675 to scale 2
    // looks at the dropped digit 5 and rounds up to 2.68, and -2.675 mirrors this to -2.68.
    void rescale_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("widen") << "1.5" << 6 << "1.500000";
        QTest::newRow("half away from zero") << "2.675" << 2 << "2.68";
        QTest::newRow("negative half") << "-2.675" << 2 << "-2.68";
        // 9.999 rounds up to 10.00: the carry runs through every 9 and adds a new integer digit.
        QTest::newRow("carry through nines") << "9.999" << 2 << "10.00";
        QTest::newRow("to integer") << "0.5" << 0 << "1";
        // -0.004 rounds to zero, and the expected text has no minus sign.
        QTest::newRow("rounds to zero") << "-0.004" << 2 << "0.00";
    }

    void rescale()
    {
        QFETCH(QString, value);
        QFETCH(int, scale);
        QTEST(Decimal::fromString(value).rescaled(scale).toString(), "expected");
    }

    // Whole units of the last place are the same value: the rounding
    // matches rescaled(), and the units read back as that Decimal.
    void unitsAtScale_data() { rescale_data(); }

    // Every rescale row fits easily in qint64, so unitsAt() must return a value. Rebuilding from
    // the units has to give the same text as rescaled().
    void unitsAtScale()
    {
        QFETCH(QString, value);
        QFETCH(int, scale);
        const std::optional<qint64> units = Decimal::fromString(value).unitsAt(scale);
        QVERIFY(units.has_value());
        QTEST(Decimal::fromUnits(*units, scale).toString(), "expected");
    }

    void unitsPastSixtyFourBits()
    {
        // 9223372036854.775807 at scale 6 is 9223372036854775807 units, exactly the qint64
        // maximum.
        QCOMPARE(Decimal::fromString(u"9223372036854.775807").unitsAt(6),
                 std::optional<qint64>(std::numeric_limits<qint64>::max()));
        // One unit more overflows, and the result is nullopt rather than a wrapped value.
        QCOMPARE(Decimal::fromString(u"9223372036854.775808").unitsAt(6), std::nullopt);
        // -12.5 at scale 30 would be -125 followed by 29 zeros, far beyond 64 bits.
        QCOMPARE(Decimal::fromString(u"-12.5").unitsAt(30), std::nullopt);
        // A default-built Decimal is invalid, so it has no units at any scale.
        QCOMPARE(Decimal().unitsAt(2), std::nullopt);
        // The qint64 minimum, -9223372036854775808, read at scale 2 puts the point before its last
        // two digits.
        QCOMPARE(Decimal::fromUnits(std::numeric_limits<qint64>::min(), 2).toString(),
                 u"-92233720368547758.08"_s);
    }

    // Each row gives a binary double and a target scale. The row expects the result to come from
    // the decimal the value was written as, not from its exact binary expansion.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("price") << 19.999 << 6 << "19.999000";
        // 2 * 19.999 is about 39.998, which rounds to 40.00 at scale 2.
        QTest::newRow("product of quantity and price") << 2 * 19.999 << 2 << "40.00";
        // 0.1 + 0.2 gives 0.30000000000000004 in binary, which reads as 0.3000 at scale 4.
        QTest::newRow("binary fraction") << 0.1 + 0.2 << 4 << "0.3000";
        QTest::newRow("negative") << -499.75 << 4 << "-499.7500";
        // The binary value nearest 2.675 lies just below it. The row still expects 2.68, as the
        // typed 2.675 would round.
        QTest::newRow("typed half rounds up") << 2.675 << 2 << "2.68";
        // 1e-7 lies below half a unit of the sixth place, so it rounds to zero.
        QTest::newRow("tiny") << 1e-7 << 6 << "0.000000";
        // 1e20 is more than qint64 can hold, so this row checks a value that cannot pass through
        // units.
        QTest::newRow("large") << 1e20 << 2 << "100000000000000000000.00";
    }

    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(int, scale);
        QTEST(Decimal::fromDouble(value, scale).toString(), "expected");
    }

    // The scale column is used only for division. A sum takes the larger operand scale, a product
    // the sum of the operand scales, and a quotient the given scale.
    void arithmetic_data()
    {
        QTest::addColumn<QChar>("operation");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("scale"); // of a quotient
        QTest::addColumn<QString>("expected");
        const QString max38(38, u'9');
        QTest::newRow("tenths add up exactly") << QChar(u'+') << "0.1"
                                               << "0.2" << 0 << "0.3";
        QTest::newRow("sum at the larger scale") << QChar(u'+') << "1.50"
                                                 << "2.125" << 0 << "3.625";
        QTest::newRow("sum changes sign") << QChar(u'+') << "-5.25"
                                          << "2" << 0 << "-3.25";
        // 1 - 1.000 keeps scale 3, so the zero prints as 0.000.
        QTest::newRow("difference to zero") << QChar(u'-') << "1"
                                            << "1.000" << 0 << "0.000";
        QTest::newRow("difference below zero") << QChar(u'-') << "0.3"
                                               << "0.45" << 0 << "-0.15";
        // Scales 1 + 2 give 3 places: -1.5 * 2.25 = -3.375.
        QTest::newRow("product of scales") << QChar(u'*') << "-1.5"
                                           << "2.25" << 0 << "-3.375";
        // Scales 3 + 6 give 9 places: 3.000 * 0.333335 = 1.000005000.
        QTest::newRow("quantity times price") << QChar(u'*') << "3.000"
                                              << "0.333335" << 0 << "1.000005000";
        QTest::newRow("third") << QChar(u'/') << "1"
                               << "3" << 6 << "0.333333";
        QTest::newRow("two thirds round up") << QChar(u'/') << "2"
                                             << "3" << 4 << "0.6667";
        QTest::newRow("negative rounds away from zero") << QChar(u'/') << "-2"
                                                        << "3" << 4 << "-0.6667";
        // 0.00005 is exactly half of the fourth place, and the row expects it to round away from
        // zero to 0.0001.
        QTest::newRow("exact half rounds away from zero") << QChar(u'/') << "0.00005"
                                                          << "1" << 4 << "0.0001";
        QTest::newRow("net of a gross price") << QChar(u'/') << "120.000000"
                                              << "1.20" << 6 << "100.000000";
        // 0.123456789 / 0.5 = 0.246913578, which rounds to 0.25 at scale 2.
        QTest::newRow("dividend finer than the quotient") << QChar(u'/') << "0.123456789"
                                                          << "0.5" << 2 << "0.25";
        // Dividing by zero must give an invalid Decimal, whatever the scale of the zero.
        QTest::newRow("division by zero") << QChar(u'/') << "1"
                                          << "0.00" << 2 << "";
        // Thirty-eight 9s plus 1 is 1 followed by 38 zeros, which needs 39 digits.
        QTest::newRow("sum beyond 38 digits") << QChar(u'+') << max38 << "1" << 0 << "";
        // 10^19 * 10^19 = 10^38, which also needs 39 digits.
        QTest::newRow("product beyond 38 digits") << QChar(u'*') << "10000000000000000000"
                                                  << "10000000000000000000" << 0 << "";
        // An invalid operand makes the whole result invalid.
        QTest::newRow("invalid operand") << QChar(u'+') << ""
                                         << "1" << 0 << "";
    }

    void arithmetic()
    {
        QFETCH(QChar, operation);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, scale);
        const Decimal a = Decimal::fromString(left);
        const Decimal b = Decimal::fromString(right);
        Decimal result;
        switch (operation.unicode()) {
        case u'+':
            result = a + b;
            break;
        case u'-':
            result = a - b;
            break;
        case u'*':
            result = a * b;
            break;
        // Any operation character other than +, - and * falls through to division.
        default:
            result = a.dividedBy(b, scale);
        }
        QTEST(result.toString(), "expected");
    }

    // Here doubles turn into their shortest exact decimal with no fixed scale. That is why 1e-7
    // reads as 0.0000001, while fromDouble at scale 6 gives zero.
    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal") << QVariant::fromValue(Decimal::fromString(u"12.50")) << "12.50";
        QTest::newRow("integer") << QVariant(-42) << "-42";
        QTest::newRow("wide integer") << QVariant(qlonglong(1) << 40) << "1099511627776";
        QTest::newRow("double that binary cannot hold") << QVariant(0.1) << "0.1";
        QTest::newRow("tiny double") << QVariant(1e-7) << "0.0000001";
        QTest::newRow("text") << QVariant(u"7.25"_s) << "7.25";
        // A null, NaN or date QVariant must all give an invalid Decimal.
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("not finite") << QVariant(qQNaN()) << "";
        QTest::newRow("a date") << QVariant(QDate(2024, 1, 1)) << "";
    }

    void fromVariant()
    {
        QFETCH(QVariant, value);
        QTEST(Decimal::fromVariant(value).toString(), "expected");
    }

    void variantConversions()
    {
        // Registers the Decimal type first, so QVariant's conversions to double and to string
        // below can succeed.
        b2b::sql::registerDecimalMetaType();
        const QVariant v = QVariant::fromValue(Decimal::fromString(u"1234.5678"));
        QCOMPARE(v.toDouble(), 1234.5678);
        QCOMPARE(v.toString(), u"1234.5678"_s);
    }

    void parameterNamesIgnorePrefixAndCase()
    {
        // The declared name has the '@' prefix and is in upper case.
        b2b::sql::ParameterList params({{u"@SFIELD1"_s, b2b::sql::TypeInfo::byteText(200)}});
        // Setting uses a ':' prefix and lower case, yet it must reach the same parameter.
        params.set(u":sfield1", u"FREN"_s);
        QCOMPARE(params.value(u"SFIELD1").toString(), u"FREN"_s);
        // A name that was never declared throws instead of being added.
        QVERIFY_THROWS_EXCEPTION(b2b::sql::DatabaseError, params.set(u"@SFIELD2", 1));
    }

    void sqlServerTypeNames_data()
    {
        using b2b::sql::TypeInfo;
        QTest::addColumn<TypeInfo>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("decimal") << TypeInfo::decimal(18, 6) << "decimal(18,6)";
        QTest::newRow("unicode text") << TypeInfo::text(150) << "nvarchar(150)";
        QTest::newRow("byte text") << TypeInfo::byteText(200) << "varchar(200)";
        // 5000 characters is more than the 4000 that nvarchar(n) allows, so the row expects
        // nvarchar(max).
        QTest::newRow("long unicode text") << TypeInfo::text(5000) << "nvarchar(max)";
        QTest::newRow("blob") << TypeInfo::blob() << "varbinary(max)";
    }

    void sqlServerTypeNames()
    {
        QFETCH(b2b::sql::TypeInfo, type);
        QTEST(b2b::sql::sqlServerTypeName(type), "name");
    }
};

QTEST_GUILESS_MAIN(tst_Decimal)
#include "tst_decimal.moc"
