// The rows of a dataset held column by column: every value comes back as
// the same QVariant it went in as (type and value), whether the column
// keeps it typed or, for what it cannot, as a plain QVariant.

#include "data/columnstore.h"
#include "data/sql/decimal.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using sql::Decimal;
using sql::TypeInfo;

// Lets TypeInfo serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(b2b::sql::TypeInfo)

namespace {

// The Decimal keeps the scale its text is written with, which identical() compares.
QVariant dec(const char *text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

// Same type and same value (a Decimal by its text: 1.5 is not 1.50).
bool identical(const QVariant &a, const QVariant &b)
{
    // Types must match first, so an int 2 never equals a double 2.0 here, and an empty QString
    // never equals a null QVariant.
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<Decimal>())
        return a.value<Decimal>().toString() == b.value<Decimal>().toString();
    return a == b;
}

// Renders each value as its type name and text, for the failure message of a comparison.
QString shown(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &value : values)
        parts.append(
            QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()), value.toString()));
    return parts.join(u", ");
}

} // namespace

class tst_ColumnStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers the Decimal type before any row puts a Decimal into a QVariant or asks for
    // value<Decimal>().
    void initTestCase() { sql::registerDecimalMetaType(); }

    // Rows read without a field list: the backend's values as they are.
    void valuesComeBackAsTheyWent_data()
    {
        QTest::addColumn<TypeInfo>("type");
        QTest::addColumn<QVariantList>("values");
        // A time with no zone given, at the last millisecond of a leap day, so a column that
        // dropped milliseconds or the zone would fail.
        const QDateTime local(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
        QTest::newRow("integers") << TypeInfo::integer()
                                  << QVariantList{1, QVariant(), -2147483647 - 1, 2147483647};
        QTest::newRow("big integers")
            << TypeInfo{sql::FieldType::BigInt} << QVariantList{qlonglong(1) << 62, QVariant()};
        QTest::newRow("booleans") << TypeInfo::boolean() << QVariantList{true, false, QVariant()};
        QTest::newRow("doubles") << TypeInfo::floating()
                                 << QVariantList{0.1, -0.0, 1e300, QVariant()};
        // All values are already at scale 6 here, so the column can keep them typed; the largest
        // has twelve integer digits.
        QTest::newRow("decimals") << TypeInfo::decimal(18, 6)
                                  << QVariantList{dec("12.500000"), dec("-0.000001"), QVariant(),
                                                  dec("999999999999.999999")};
        QTest::newRow("date-times")
            << TypeInfo::dateTime()
            << QVariantList{local, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QVariant()};
        // Repeated texts, an empty text and a null must each come back as they went in; the empty
        // QString and the null QVariant differ in type under identical().
        QTest::newRow("texts, repeated and empty")
            << TypeInfo::text(20) << QVariantList{u"VAR"_s,   u"YOK"_s,       u"VAR"_s, u""_s,
                                                  QVariant(), u"ŞİŞLİ ğüö"_s, u"VAR"_s};
        // What a column cannot keep typed is kept as it is.
        QTest::newRow("decimal past 64 bits")
            << TypeInfo::decimal(38, 6)
            << QVariantList{dec("1.000000"), dec("12345678901234567890.123456"), dec("2.000000")};
        // Without a field list the store may not rescale, so 1.50, 1.5 and 1.500 must each come
        // back with their own text in a scale-2 column.
        QTest::newRow("decimal of another scale")
            << TypeInfo::decimal(18, 2) << QVariantList{dec("1.50"), dec("1.5"), dec("1.500")};
        // The UTC value sits beside a zoneless one in the same column; each must keep its own time
        // spec.
        QTest::newRow("time with a zone")
            << TypeInfo::dateTime()
            << QVariantList{local, QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)};
        // An int and a QString in a floating column come back as an int and a QString, not as
        // doubles.
        QTest::newRow("values of another type")
            << TypeInfo::floating() << QVariantList{1.5, 2, u"üç"_s, QVariant()};
        // A blob with a zero byte in it, so the bytes must not be cut at the first zero.
        QTest::newRow("blobs") << TypeInfo::blob()
                               << QVariantList{QByteArray("\x00\x01", 2), QVariant()};
    }

    void valuesComeBackAsTheyWent()
    {
        QFETCH(TypeInfo, type);
        QFETCH(QVariantList, values);
        // false means no field list: values are stored as given; appendRow asks the callback for
        // each column index of the new row.
        data::ColumnStore store({type}, false);
        for (const QVariant &value : std::as_const(values))
            store.appendRow([&value](int) { return value; });
        // Loading ends before the rows are read back.
        store.finishLoading();
        QCOMPARE(store.rowCount(), values.size());
        QVariantList read;
        for (int row = 0; row < store.rowCount(); ++row)
            read.append(store.value(row, 0));
        for (int row = 0; row < values.size(); ++row)
            QVERIFY2(identical(read[row], values[row]),
                     qPrintable(shown(read) + u" != " + shown(values)));
    }

    // With a field list the values are converted to the field's type.
    void fieldListConverts_data()
    {
        QTest::addColumn<TypeInfo>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        // Rounded to two places: the third digit 5 rounds 2.675 up to 2.68.
        QTest::newRow("decimal rounded to the scale")
            << TypeInfo::decimal(18, 2) << dec("2.675") << dec("2.68");
        // The double 0.1 comes out as exactly 0.100000, so no binary error shows in six places.
        QTest::newRow("double to decimal")
            << TypeInfo::decimal(18, 6) << QVariant(0.1) << dec("0.100000");
        QTest::newRow("text of a number")
            << TypeInfo::integer() << QVariant(u"42"_s) << QVariant(42);
        QTest::newRow("number to text") << TypeInfo::text(10) << QVariant(7) << QVariant(u"7"_s);
        QTest::newRow("null stays null") << TypeInfo::decimal(18, 2) << QVariant() << QVariant();
        // Thirteen fractional digits round to the column's twelve: ...7890125 becomes ...789013;
        // 17 integer digits plus 12 make the 29 of the precision.
        QTest::newRow("wide decimal")
            << TypeInfo::decimal(29, 12) << dec("12345678901234567.1234567890125")
            << dec("12345678901234567.123456789013");
    }

    void fieldListConverts()
    {
        QFETCH(TypeInfo, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        // true means a field list, so each value is converted to the column's type on load.
        data::ColumnStore store({type}, true);
        store.appendRow([&value](int) { return value; });
        QVERIFY2(identical(store.value(0, 0), expected),
                 qPrintable(shown({store.value(0, 0)}) + u" != " + shown({expected})));
        // An edit converts as the load does.
        store.set(0, 0, QVariant());
        QVERIFY(!store.value(0, 0).isValid());
        store.set(0, 0, value);
        QVERIFY(identical(store.value(0, 0), expected));
    }

    void editsReplaceValues()
    {
        // With a field list the decimal column rescales to six places, so dec("1") reads back as
        // 1.000000.
        data::ColumnStore store({TypeInfo::text(20), TypeInfo::decimal(18, 6)}, true);
        const QList<QVariantList> rows = {
            {u"VAR"_s, dec("1")}, {u"YOK"_s, QVariant()}, {u"VAR"_s, dec("2.5")}};
        for (const QVariantList &row : rows)
            store.appendRow([&row](int column) { return row[column]; });
        store.finishLoading();
        store.set(0, 0, u"SINIRLI"_s); // a text no row held
        store.set(2, 1, dec("-3.25"));
        QCOMPARE(store.row(0), (QVariantList{u"SINIRLI"_s, dec("1.000000")}));
        QCOMPARE(store.row(1), (QVariantList{u"YOK"_s, QVariant()}));
        QCOMPARE(store.row(2), (QVariantList{u"VAR"_s, dec("-3.250000")}));
        // A value past 64 bits turns the column into plain values, keeping the others.
        store.set(1, 1, dec("123456789012345678901234.5"));
        // The wide value comes back rescaled to six places, and the unedited value in row 2 keeps
        // its text.
        QCOMPARE(store.row(1).value(1).value<Decimal>().toString(),
                 u"123456789012345678901234.500000"_s);
        QCOMPARE(store.row(2).value(1).value<Decimal>().toString(), u"-3.250000"_s);
    }
};

QTEST_GUILESS_MAIN(tst_ColumnStore)
#include "tst_columnstore.moc"
