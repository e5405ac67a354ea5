/*
 * Checks the conversions between the data layer's values and db-lib's structures, with db-lib
 * initialised once before any test. Decimals go out through toDbDecimal and come back through
 * decimalFromLibrary, so each row proves both the encoding and the reading; values that do not fit
 * must raise DatabaseError. RPC parameters are checked for the library type code and byte length
 * that toRpcValue picks for each field type, null included. Date-times are checked as whole days
 * and 1/300-second ticks and read back through libraryValue, which also decodes raw integer and
 * text buffers.
 */
#include "data/sql/databaseerror.h"
#include "data/tds/diagnostics.h"
#include "data/tds/tdsdecimal.h"
#include "data/tds/tdsvalues.h"

#include <QTest>
#include <cstring>

// Registering TypeInfo lets it serve as a QTest column in the RPC rows.
Q_DECLARE_METATYPE(b2b::sql::TypeInfo)

using namespace b2b;

namespace {

sql::Decimal dec(const QString &text)
{
    return sql::Decimal::fromString(text);
}

} // namespace

// Conversions that need db-lib initialised but no server: decimals through
// dbconvert, and the layout of RPC parameter values.
class TestTdsConversions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the first test, so every conversion below finds db-lib initialised.
    void initTestCase() { tds::initialiseLibrary(); }

    void decimalRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("(18,6) exact") << "123456.123456" << 18 << 6 << "123456.123456";
        // Results always show the full scale: 1.5 at scale 6 reads back as 1.500000.
        QTest::newRow("(18,6) widened") << "1.5" << 18 << 6 << "1.500000";
        QTest::newRow("(18,6) largest")
            << "999999999999.999999" << 18 << 6 << "999999999999.999999";
        QTest::newRow("(18,6) negative") << "-42.000001" << 18 << 6 << "-42.000001";
        QTest::newRow("(18,6) zero") << "0" << 18 << 6 << "0.000000";
        // -0.0000001 rounds to zero at scale 6 and reads back without a minus sign.
        QTest::newRow("(18,6) negative zero") << "-0.0000001" << 18 << 6 << "0.000000";
        // Halves round away from zero: 1.2345675 becomes 1.234568, and -1.2345665 becomes
        // -1.234567.
        QTest::newRow("(18,6) rounds half up") << "1.2345675" << 18 << 6 << "1.234568";
        QTest::newRow("(18,6) rounds down") << "1.2345674999" << 18 << 6 << "1.234567";
        QTest::newRow("(18,6) negative rounds away from zero")
            << "-1.2345665" << 18 << 6 << "-1.234567";
        // The carry runs through every digit: 9.9999995 becomes 10.000000, still within 18 digits.
        QTest::newRow("(18,6) rounding carries") << "9.9999995" << 18 << 6 << "10.000000";
        QTest::newRow("(38,12) full width") << "12345678901234567890123456.123456789012" << 38 << 12
                                            << "12345678901234567890123456.123456789012";
        QTest::newRow("(38,12) negative")
            << "-98765432109876543210.5" << 38 << 12 << "-98765432109876543210.500000000000";
        QTest::newRow("(38,12) small") << "0.000000000001" << 38 << 12 << "0.000000000001";
        QTest::newRow("(38,12) rounding") << "0.0000000000005" << 38 << 12 << "0.000000000001";
        QTest::newRow("(5,2) percent") << "18" << 5 << 2 << "18.00";
        // Rounding to the declared scale also holds at small precisions: 38.123456789 at scale 6
        // becomes 38.123457.
        QTest::newRow("(10,6) rate") << "38.123456789" << 10 << 6 << "38.123457";
    }

    void decimalRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(int, precision);
        QFETCH(int, scale);

        // The precision and scale given must be kept in the structure, whose raw bytes are then
        // read back as a library decimal.
        const DBDECIMAL encoded = tds::toDbDecimal(dec(value), precision, scale);
        QCOMPARE(int(encoded.precision), precision);
        QCOMPARE(int(encoded.scale), scale);
        const sql::Decimal decoded = tds::decimalFromLibrary(
            SYBDECIMAL, reinterpret_cast<const BYTE *>(&encoded), sizeof(encoded));
        QTEST(decoded.toString(), "expected");
    }

    // The wire layout: a sign byte (1 = negative) and the scaled integer in
    // big-endian bytes, as many as the precision needs (8 for 18 digits).
    void decimalLayout()
    {
        const DBDECIMAL positive = tds::toDbDecimal(dec("1.5"), 18, 6);
        // 1.5 at scale 6 is 1500000, which is 0x16E360.
        const unsigned char magnitude[] = {0, 0, 0, 0, 0, 0x16, 0xE3, 0x60}; // 1500000
        QCOMPARE(int(positive.array[0]), 0);
        QVERIFY(std::memcmp(positive.array + 1, magnitude, sizeof(magnitude)) == 0);

        // The magnitude is the same for -1.5; only the sign byte changes.
        const DBDECIMAL negative = tds::toDbDecimal(dec("-1.5"), 18, 6);
        QCOMPARE(int(negative.array[0]), 1);
        QVERIFY(std::memcmp(negative.array + 1, magnitude, sizeof(magnitude)) == 0);
    }

    void decimalThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");

        // (18,6) leaves 12 integer digits, so 13 do not fit; (38,12) leaves 26, so 27 do not fit.
        QTest::newRow("13 integer digits in (18,6)") << "1234567890123" << 18 << 6;
        // 999.996 rounds to 1000.00, which needs 4 integer digits where (5,2) has 3, so the
        // overflow is caught after rounding.
        QTest::newRow("rounding overflows (5,2)") << "999.996" << 5 << 2;
        QTest::newRow("27 integer digits in (38,12)") << "123456789012345678901234567" << 38 << 12;
        // An empty text gives an invalid decimal, refused the same way.
        QTest::newRow("invalid value") << "" << 18 << 6;
    }

    void decimalThatDoesNotFitIsRefused()
    {
        QFETCH(QString, value);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError,
                                 tds::toDbDecimal(dec(value), precision, scale));
    }

    void numericAndMoneyReadExactly()
    {
        // A decimal and a numeric are assignable to each other, and the SYBNUMERIC code reads the
        // same bytes exactly.
        DBNUMERIC numeric = tds::toDbDecimal(dec("-0.05"), 5, 2);
        QCOMPARE(tds::decimalFromLibrary(SYBNUMERIC, reinterpret_cast<const BYTE *>(&numeric),
                                         sizeof(numeric)),
                 dec("-0.05"));

        // money is a 64-bit count of ten-thousandths: 12.3456
        const DBMONEY money{0, 123456};
        // Rescaling to 4 makes both sides carry the same scale before they are compared.
        QCOMPARE(
            tds::decimalFromLibrary(SYBMONEY, reinterpret_cast<const BYTE *>(&money), sizeof(money))
                .rescaled(4),
            dec("12.3456"));
    }

    void rpcValues_data()
    {
        QTest::addColumn<sql::TypeInfo>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("libraryType");
        QTest::addColumn<int>("length");

        QTest::newRow("int") << sql::TypeInfo::integer() << QVariant(7) << int(SYBINT4) << 4;
        // A text holding digits is turned into the integer type.
        QTest::newRow("int from text")
            << sql::TypeInfo::integer() << QVariant("12") << int(SYBINT4) << 4;
        QTest::newRow("smallint") << sql::TypeInfo::smallInt() << QVariant(1) << int(SYBINT2) << 2;
        QTest::newRow("bigint") << sql::TypeInfo{sql::FieldType::BigInt} << QVariant(qlonglong(5))
                                << int(SYBINT8) << 8;
        QTest::newRow("bit") << sql::TypeInfo::boolean() << QVariant(true) << int(SYBBIT) << 1;
        QTest::newRow("float") << sql::TypeInfo::floating() << QVariant(0.25) << int(SYBFLT8) << 8;
        QTest::newRow("decimal") << sql::TypeInfo::decimal(18, 6) << QVariant(2.675)
                                 << int(SYBDECIMAL) << int(sizeof(DBDECIMAL));
        QTest::newRow("datetime") << sql::TypeInfo::dateTime()
                                  << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0)))
                                  << int(SYBDATETIME) << int(sizeof(DBDATETIME));
        // Ç and ğ take two bytes each in UTF-8 and the other four letters one each, giving 8
        // bytes.
        QTest::newRow("Turkish text is UTF-8")
            << sql::TypeInfo::text(50) << QVariant(QStringLiteral("Çiğdem")) << int(SYBVARCHAR)
            << 8;
        // 2001 two-byte characters make 4002 bytes, over the 4000 in the row's name.
        QTest::newRow("text longer than 4000 bytes goes as nvarchar(max)")
            << sql::TypeInfo::text(0) << QVariant(QString(2001, u'ş')) << int(SYBNTEXT) << 4002;
        QTest::newRow("byte text")
            << sql::TypeInfo::byteText(200) << QVariant(QStringLiteral("fren")) << 167 << 4;
        // 8001 bytes take the long types, SYBTEXT for byte text and SYBIMAGE for a blob, instead
        // of the variable-length ones.
        QTest::newRow("long byte text")
            << sql::TypeInfo::byteText(0) << QVariant(QString(8001, u'a')) << int(SYBTEXT) << 8001;
        QTest::newRow("blob") << sql::TypeInfo::blob() << QVariant(QByteArray(3, '\0'))
                              << int(SYBVARBINARY) << 3;
        QTest::newRow("long blob")
            << sql::TypeInfo::blob() << QVariant(QByteArray(8001, 'x')) << int(SYBIMAGE) << 8001;
        // A null has length 0 and keeps its field's type, except a null decimal, which is sent as
        // a float.
        QTest::newRow("null int") << sql::TypeInfo::integer() << QVariant() << int(SYBINT4) << 0;
        QTest::newRow("null text") << sql::TypeInfo::text(20) << QVariant() << int(SYBVARCHAR) << 0;
        QTest::newRow("null decimal travels as float")
            << sql::TypeInfo::decimal(18, 4) << QVariant() << int(SYBFLT8) << 0;
    }

    void rpcValues()
    {
        QFETCH(sql::TypeInfo, type);
        QFETCH(QVariant, value);
        tds::RpcValue encoded = tds::toRpcValue(type, value);
        QTEST(encoded.type, "libraryType");
        QTEST(int(encoded.length()), "length");
        // The byte pointer is null exactly when the length is zero, for values and nulls alike.
        QCOMPARE(encoded.bytes() == nullptr, encoded.length() == 0);
    }

    void rpcDecimalKeepsDeclaredScale()
    {
        // 2.625 is exact in binary, so the double takes the same path as the text.
        const QVariant values[] = {QVariant(2.625), QVariant::fromValue(dec("2.625")),
                                   QVariant(QStringLiteral("2.625"))};
        for (const QVariant &value : values) {
            tds::RpcValue encoded = tds::toRpcValue(sql::TypeInfo::decimal(18, 2), value);
            const sql::Decimal decoded =
                tds::decimalFromLibrary(SYBDECIMAL, encoded.bytes(), encoded.length());
            // 2.625 rounds half up to 2.63 at scale 2, whether it arrives as a double, a Decimal
            // or a text.
            QCOMPARE(decoded, dec("2.63"));
        }
    }

    void rpcValueOutOfRangeIsRefused_data()
    {
        QTest::addColumn<sql::TypeInfo>("type");
        QTest::addColumn<QVariant>("value");

        // 40000 is over the smallint maximum of 32767, and 2^31 is one past the int maximum.
        QTest::newRow("smallint overflow") << sql::TypeInfo::smallInt() << QVariant(40000);
        QTest::newRow("int overflow") << sql::TypeInfo::integer() << QVariant(qlonglong(1) << 31);
        QTest::newRow("int from words") << sql::TypeInfo::integer() << QVariant("on iki");
        QTest::newRow("decimal from words") << sql::TypeInfo::decimal(18, 6) << QVariant("bir");
        // 1000.0 needs 4 integer digits, where (5,2) has 3.
        QTest::newRow("decimal overflow") << sql::TypeInfo::decimal(5, 2) << QVariant(1000.0);
        QTest::newRow("invalid date") << sql::TypeInfo::dateTime() << QVariant("yarın");
    }

    void rpcValueOutOfRangeIsRefused()
    {
        QFETCH(sql::TypeInfo, type);
        QFETCH(QVariant, value);
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, tds::toRpcValue(type, value));
    }

    void dateTimeTicks_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("ticks");

        // Days count from 1900-01-01, negative before it; the time is counted in ticks of 1/300
        // second.
        QTest::newRow("epoch") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 0 << 0;
        QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 31), QTime(0, 0)) << -1 << 0;
        // 2000-01-01 is 36524 days on, since 1900 was no leap year; noon is 43200 s, or 12960000
        // ticks.
        QTest::newRow("noon") << QDateTime(QDate(2000, 1, 1), QTime(12, 0)) << 36524 << 12960000;
        // 1.005 s is 301.5 ticks, which becomes 302.
        QTest::newRow("milliseconds round to 1/300 s")
            << QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1, 5)) << 0 << 302;
        // 86399.999 s is 25919999.7 ticks, which rounds to a full day, so the date moves on and
        // the ticks start again at 0.
        QTest::newRow("last tick carries into next day")
            << QDateTime(QDate(1900, 1, 1), QTime(23, 59, 59, 999)) << 1 << 0;
    }

    void dateTimeTicks()
    {
        QFETCH(QDateTime, value);
        const DBDATETIME encoded = tds::toDbDateTime(value);
        QTEST(int(encoded.dtdays), "days");
        QTEST(int(encoded.dttime), "ticks");
    }

    // Reading back through db-lib's own date cracking proves the layout.
    void dateTimeReadsBack()
    {
        // 500 ms is exactly 150 ticks, so this leap-day value can read back unchanged.
        const QDateTime value(QDate(2024, 2, 29), QTime(17, 45, 30, 500));
        const DBDATETIME encoded = tds::toDbDateTime(value);
        const QVariant decoded = tds::libraryValue(
            nullptr, SYBDATETIME, reinterpret_cast<const BYTE *>(&encoded), sizeof(encoded));
        QCOMPARE(decoded.toDateTime(), value);
    }

    void libraryValues()
    {
        // Raw buffers are read by type code and length: integers as they are, SYBCHAR as UTF-8
        // text.
        const DBINT number = -5;
        QCOMPARE(tds::libraryValue(nullptr, SYBINT4, reinterpret_cast<const BYTE *>(&number), 4),
                 QVariant(-5));
        const DBBIGINT big = qlonglong(1) << 40;
        QCOMPARE(tds::libraryValue(nullptr, SYBINT8, reinterpret_cast<const BYTE *>(&big), 8),
                 QVariant(qlonglong(1) << 40));
        const QByteArray text = QStringLiteral("Gölcük").toUtf8();
        QCOMPARE(tds::libraryValue(nullptr, SYBCHAR, reinterpret_cast<const BYTE *>(text.data()),
                                   DBINT(text.size())),
                 QVariant(QStringLiteral("Gölcük")));
        // An empty text is a valid, empty string, while a null pointer with zero length gives an
        // invalid QVariant, meaning NULL.
        const QVariant empty =
            tds::libraryValue(nullptr, SYBCHAR, reinterpret_cast<const BYTE *>(""), 0);
        QVERIFY(empty.isValid());
        QCOMPARE(empty.toString(), QString());
        QVERIFY(!tds::libraryValue(nullptr, SYBINT4, nullptr, 0).isValid());
    }
};

QTEST_GUILESS_MAIN(TestTdsConversions)
#include "tst_tdsconversions.moc"
